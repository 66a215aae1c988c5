/*
 * Gives each host service a typed C++ function, so that callers never handle service indexes or
 * untyped arguments. A call passes its arguments to CallService, whose template argument selects
 * the service at compile time. Plain integers are taken as int32_t, which widens the callers'
 * int16_t and bool values, and strings are taken by reference and handed on as pointers. No
 * wrapper catches anything, so an exception from a service reaches the caller.
 */
#include "framework/host_services.h"

#include "framework/host_table.h"
#include "framework/narrowing.h"

// Every wrapper returns what the service list says its result narrows to, so that a width
// changed in the list stops the build here.
#define WRAPPER_RESULT_MATCHES(index, name, result, args, resultWidth, arguments) \
  static_assert(ReturnsAtWidth<decltype(&::name), result, Width::k##resultWidth>, \
                #name " returns its result at the width of the service list");
// Expands to one static_assert for each entry of the list. An entry without a function of the same
// name also fails to compile, so the list and these wrappers must grow together.
ABI_SERVICES(WRAPPER_RESULT_MATCHES)
#undef WRAPPER_RESULT_MATCHES

void HostApplySettingShort(int32_t code, int32_t channel, int32_t value) {
  // The three setting calls differ in the type of the value. Choose by name: an int32_t overload
  // would not stop a double from being narrowed here.
  CallService<kHostApplySettingShort>(code, channel, value);
}
void HostApplySettingBool(int32_t code, int32_t channel, int32_t value) {
  CallService<kHostApplySettingBool>(code, channel, value);
}
void HostApplySettingDouble(int32_t code, int32_t channel, double value) {
  CallService<kHostApplySettingDouble>(code, channel, value);
}

// The result can be null, and LoadExtensionDialog tests for that before it registers the dialog.
DialogRef HostLoadDialog(int32_t resourceID) {
  return CallService<kHostLoadDialog>(resourceID);
}
// The item comes back through itemHit; RunWindowDialog sets its variable to 0 before each call.
void HostModalDialog(ModalFilterUPP filter, int16_t* itemHit) {
  CallService<kHostModalDialog>(filter, itemHit);
}
Rect HostGetItemRect(DialogRef dialog, int32_t item) {
  return CallService<kHostGetItemRect>(dialog, item);
}
void HostSetItemText(DialogRef dialog, int32_t item, const Str255& text) {
  CallService<kHostSetItemText>(dialog, item, &text);
}
// The text comes back by value, so the caller's copy does not depend on later changes to the item.
Str255 HostGetItemText(DialogRef dialog, int32_t item) {
  return CallService<kHostGetItemText>(dialog, item);
}
void HostEnableItem(DialogRef dialog, int32_t item, int32_t enable) {
  CallService<kHostEnableItem>(dialog, item, enable);
}
void HostSetItemOn(DialogRef dialog, int32_t item, int32_t on) {
  CallService<kHostSetItemOn>(dialog, item, on);
}
void HostSetItemValue(DialogRef dialog, int32_t item, int32_t value) {
  CallService<kHostSetItemValue>(dialog, item, value);
}
int16_t HostGetItemValue(DialogRef dialog, int32_t item) {
  return CallService<kHostGetItemValue>(dialog, item);
}
// A bool is accepted for show and arrives as 0 or 1, as when RunWindowDialog hides its note with
// false.
void HostShowItem(DialogRef dialog, int32_t item, int32_t show) {
  CallService<kHostShowItem>(dialog, item, show);
}
void HostSetItemDrawProc(DialogRef dialog, int32_t item, ItemDrawProc proc) {
  CallService<kHostSetItemDrawProc>(dialog, item, proc);
}
void HostShowDialog(DialogRef dialog) {
  CallService<kHostShowDialog>(dialog);
}
void HostHideDialog(DialogRef dialog) {
  CallService<kHostHideDialog>(dialog);
}
MenuRef HostGetItemMenu(DialogRef dialog, int32_t item) {
  return CallService<kHostGetItemMenu>(dialog, item);
}
void HostSetPopupValue(DialogRef dialog, int32_t item, int32_t value) {
  CallService<kHostSetPopupValue>(dialog, item, value);
}
// Unlike HostGetItemText followed by HostStringToNumber, this passes the permitted range along
// with the item.
double HostGetItemNumber(DialogRef dialog, int32_t item, double minimum, double maximum) {
  return CallService<kHostGetItemNumber>(dialog, item, minimum, maximum);
}
// The last three integers are easy to confuse: RegisterExtensionDialog passes the dialog's
// resource number, then its own value as second, and the registration kind 8 as value.
void HostRegisterDialog(WindowRef window, const Str255& name, OSType type, int32_t resourceID,
                        int32_t second, int32_t value) {
  CallService<kHostRegisterDialog>(window, &name, type, resourceID, second, value);
}
// The flag stands between the two ends of the range. All of them are int32_t, so the compiler does
// not notice an exchange.
void HostFillChannelPopup(DialogRef dialog, int32_t item, int32_t first, int32_t flag,
                          int32_t last) {
  CallService<kHostFillChannelPopup>(dialog, item, first, flag, last);
}
int16_t HostAskUser(const Str255& message) {
  return CallService<kHostAskUser>(&message);
}
void HostDrawText(const Str255& text, const Rect* box, int32_t justification) {
  CallService<kHostDrawText>(&text, box, justification);
}

// Reporting can itself throw, which is why ReportEscapedFailure calls it inside a try block of its
// own.
void HostReportError(const Str255& message) {
  CallService<kHostReportError>(&message);
}
double HostStringToNumber(const Str255& text) {
  return CallService<kHostStringToNumber>(&text);
}
// The formatting is left to the host; LengthText, for example, passes 5 for digits and 1 for flag.
Str255 HostNumberToString(double value, int32_t digits, int32_t flag) {
  return CallService<kHostNumberToString>(value, digits, flag);
}
// The text is both input and output: FetchSourceTitle passes its template here and gets it back
// with the source's title inserted.
void HostInsertParam(Str255& text, const Str255& parameter) {
  CallService<kHostInsertParam>(&text, &parameter);
}
// Takes the list as a handle, unlike the toolbox call GetIndString, which takes a resource number.
void HostGetIndString(Handle list, int32_t index, Str255& out) {
  CallService<kHostGetIndString>(list, index, &out);
}
uint8_t HostPrefixChar(int32_t power) {
  return CallService<kHostPrefixChar>(power);
}
void HostGetChannelTitle(int32_t channel, Str255& out) {
  CallService<kHostGetChannelTitle>(channel, &out);
}
void HostGetChannelName(int32_t channel, Str255& out) {
  CallService<kHostGetChannelName>(channel, &out);
}
void HostGetExtensionName(int32_t extensionRef, Str255& out) {
  CallService<kHostGetExtensionName>(extensionRef, &out);
}
// The local code comes first and the extension's reference second; both are integers, so swapped
// arguments would still compile.
int16_t HostSettingCode(int32_t localCode, int32_t extensionRef) {
  return CallService<kHostSettingCode>(localCode, extensionRef);
}

bool HostUserAborted() {
  return CallService<kHostUserAborted>();
}
void HostShowBusyCursor(int32_t kind) {
  CallService<kHostShowBusyCursor>(kind);
}
void HostSpinBusyCursor(int32_t step) {
  CallService<kHostSpinBusyCursor>(step);
}
// Needs a matching HostEndBusy on the normal path; BusyScope makes both calls, which keeps an
// early return from missing the second.
void HostBeginBusy() {
  CallService<kHostBeginBusy>();
}
void HostEndBusy() {
  CallService<kHostEndBusy>();
}

bool HostQueryFlag(int32_t flag) {
  return CallService<kHostQueryFlag>(flag);
}
// The result is as wide as a pointer because its meaning depends on the number: ChannelCount
// narrows it to an int32_t, while RunWindowDialog casts it to a filter procedure.
intptr_t HostGetValue(int32_t number) {
  return CallService<kHostGetValue>(number);
}
// Opens the bracket that HostEndExtensionResources closes; both take the same extension reference.
void HostBeginExtensionResources(int32_t extensionRef) {
  CallService<kHostBeginExtensionResources>(extensionRef);
}
void HostEndExtensionResources(int32_t extensionRef) {
  CallService<kHostEndExtensionResources>(extensionRef);
}

Handle HostNewHandle(int32_t size) {
  return CallService<kHostNewHandle>(size);
}
void HostLockHandle(Handle handle) {
  CallService<kHostLockHandle>(handle);
}
void HostUnlockHandle(Handle handle) {
  CallService<kHostUnlockHandle>(handle);
}
void HostAdoptHandle(Handle handle) {
  CallService<kHostAdoptHandle>(handle);
}
void HostDisposeHandle(Handle handle) {
  CallService<kHostDisposeHandle>(handle);
}

// DocGetReference asks for document 1 and keeps the answer, so module code normally goes through
// the Doc functions.
DocumentRef HostGetDocument(int32_t which) {
  return CallService<kHostGetDocument>(which);
}
int32_t HostBlockToPosition(DocumentRef doc, const BlockPosition* place) {
  return CallService<kHostBlockToPosition>(doc, place);
}
void HostPositionToBlock(DocumentRef doc, int32_t position, BlockPosition* place) {
  CallService<kHostPositionToBlock>(doc, position, place);
}
Handle HostGetRawData(DocumentRef doc, int32_t channel, int32_t block) {
  return CallService<kHostGetRawData>(doc, channel, block);
}
// Identifies the data by document, channel and block, so these must equal the arguments of the
// fetch; the handle is not passed.
void HostReleaseRawData(DocumentRef doc, int32_t channel, int32_t block) {
  CallService<kHostReleaseRawData>(doc, channel, block);
}
bool HostHasComputedData(DocumentRef doc, int32_t channel, int32_t block) {
  return CallService<kHostHasComputedData>(doc, channel, block);
}
Handle HostGetComputedData(DocumentRef doc, int32_t channel, int32_t block) {
  return CallService<kHostGetComputedData>(doc, channel, block);
}
void HostReleaseComputedData(DocumentRef doc, int32_t channel, int32_t block) {
  CallService<kHostReleaseComputedData>(doc, channel, block);
}
// Block lengths come back as int16_t, so products of lengths and counts should be formed in a
// wider type.
int16_t HostBlockLength(DocumentRef doc, int32_t block) {
  return CallService<kHostBlockLength>(doc, block);
}
int16_t HostBlockStatus(DocumentRef doc, int32_t block) {
  return CallService<kHostBlockStatus>(doc, block);
}
void HostGetBlockInfo(DocumentRef doc, int32_t block, BlockInfo* info) {
  CallService<kHostGetBlockInfo>(doc, block, info);
}
void HostGetComputedChannelInfo(DocumentRef doc, int32_t channel, int32_t block,
                                ChannelInfo* info) {
  CallService<kHostGetComputedChannelInfo>(doc, channel, block, info);
}
void HostGetComputedUnits(DocumentRef doc, int32_t channel, int32_t block, UnitsInfo* units) {
  CallService<kHostGetComputedUnits>(doc, channel, block, units);
}
void HostGetComputedScaling(DocumentRef doc, int32_t channel, int32_t block, ScalingInfo* scaling) {
  CallService<kHostGetComputedScaling>(doc, channel, block, scaling);
}
int16_t HostBlockCount(DocumentRef doc) {
  return CallService<kHostBlockCount>(doc);
}
// One position goes in and two come out, through first and last, so both pointers must refer to
// variables of the caller.
void HostGetRange(DocumentRef doc, int32_t position, int32_t* first, int32_t* last) {
  CallService<kHostGetRange>(doc, position, first, last);
}
bool HostHasRawData(DocumentRef doc, int32_t channel, int32_t block) {
  return CallService<kHostHasRawData>(doc, channel, block);
}
void HostGetRawChannelInfo(DocumentRef doc, int32_t channel, int32_t block, ChannelInfo* info) {
  CallService<kHostGetRawChannelInfo>(doc, channel, block, info);
}
void HostGetRawUnits(DocumentRef doc, int32_t channel, int32_t block, UnitsInfo* units) {
  CallService<kHostGetRawUnits>(doc, channel, block, units);
}
// Raw and computed scaling are separate services with the same argument order; FetchSourceScaling
// chooses between them by useComputed.
void HostGetRawScaling(DocumentRef doc, int32_t channel, int32_t block, ScalingInfo* scaling) {
  CallService<kHostGetRawScaling>(doc, channel, block, scaling);
}
