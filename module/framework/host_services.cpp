#include "framework/host_services.h"

#include "framework/host_table.h"
#include "framework/narrowing.h"

// Arguments: S = signed 16, U = unsigned 16, B = byte; results narrowed where listed.
namespace {
constexpr auto S = WordFromSigned16;
constexpr auto U = WordFromUnsigned16;
constexpr auto B = WordFromByte;
}  // namespace

void HostApplySettingShort(int32_t code, int32_t channel, int32_t value) {
  HostService<kHostApplySettingShort>()(U(code), channel, S(value));
}
void HostApplySettingBool(int32_t code, int32_t channel, int32_t value) {
  HostService<kHostApplySettingBool>()(U(code), channel, B(value));
}
void HostApplySettingDouble(int32_t code, int32_t channel, double value) {
  HostService<kHostApplySettingDouble>()(U(code), channel, value);
}

DialogRef HostLoadDialog(int32_t resourceID) {
  return HostService<kHostLoadDialog>()(S(resourceID));
}
void HostModalDialog(ModalFilterUPP filter, int16_t* itemHit) {
  HostService<kHostModalDialog>()(filter, itemHit);
}
Rect HostGetItemRect(DialogRef dialog, int32_t item) {
  return HostService<kHostGetItemRect>()(dialog, S(item));
}
void HostSetItemText(DialogRef dialog, int32_t item, const Str255& text) {
  HostService<kHostSetItemText>()(dialog, S(item), &text);
}
Str255 HostGetItemText(DialogRef dialog, int32_t item) {
  return HostService<kHostGetItemText>()(dialog, S(item));
}
void HostEnableItem(DialogRef dialog, int32_t item, int32_t enable) {
  HostService<kHostEnableItem>()(dialog, S(item), B(enable));
}
void HostSetItemOn(DialogRef dialog, int32_t item, int32_t on) {
  HostService<kHostSetItemOn>()(dialog, S(item), B(on));
}
void HostSetItemValue(DialogRef dialog, int32_t item, int32_t value) {
  HostService<kHostSetItemValue>()(dialog, S(item), S(value));
}
int16_t HostGetItemValue(DialogRef dialog, int32_t item) {
  return Signed16FromWord(HostService<kHostGetItemValue>()(dialog, S(item)));
}
void HostShowItem(DialogRef dialog, int32_t item, int32_t show) {
  HostService<kHostShowItem>()(dialog, S(item), B(show));
}
void HostSetItemDrawProc(DialogRef dialog, int32_t item, ItemDrawProc proc) {
  HostService<kHostSetItemDrawProc>()(dialog, S(item), proc);
}
void HostShowDialog(DialogRef dialog) {
  HostService<kHostShowDialog>()(dialog);
}
void HostHideDialog(DialogRef dialog) {
  HostService<kHostHideDialog>()(dialog);
}
MenuRef HostGetItemMenu(DialogRef dialog, int32_t item) {
  return HostService<kHostGetItemMenu>()(dialog, S(item));
}
void HostSetPopupValue(DialogRef dialog, int32_t item, int32_t value) {
  HostService<kHostSetPopupValue>()(dialog, S(item), S(value));
}
double HostGetItemNumber(DialogRef dialog, int32_t item, double minimum, double maximum) {
  return HostService<kHostGetItemNumber>()(dialog, S(item), minimum, maximum);
}
void HostRegisterDialog(WindowRef window, const Str255& name, OSType type, int32_t resourceID,
                        int32_t second, int32_t value) {
  HostService<kHostRegisterDialog>()(window, &name, type, S(resourceID), S(second), value);
}
void HostFillChannelPopup(DialogRef dialog, int32_t item, int32_t first, int32_t flag,
                          int32_t last) {
  HostService<kHostFillChannelPopup>()(dialog, S(item), S(first), B(flag), S(last));
}
int16_t HostAskUser(const Str255& message) {
  return Signed16FromWord(HostService<kHostAskUser>()(&message));
}
void HostDrawText(const Str255& text, const Rect* box, int32_t justification) {
  HostService<kHostDrawText>()(&text, box, S(justification));
}

void HostReportError(const Str255& message) {
  HostService<kHostReportError>()(&message);
}
double HostStringToNumber(const Str255& text) {
  return HostService<kHostStringToNumber>()(&text);
}
Str255 HostNumberToString(double value, int32_t digits, int32_t flag) {
  return HostService<kHostNumberToString>()(value, S(digits), B(flag));
}
void HostInsertParam(Str255& text, const Str255& parameter) {
  HostService<kHostInsertParam>()(&text, &parameter);
}
void HostGetIndString(Handle list, int32_t index, Str255& out) {
  HostService<kHostGetIndString>()(list, S(index), &out);
}
uint8_t HostPrefixChar(int32_t power) {
  return ByteFromWord(HostService<kHostPrefixChar>()(S(power)));
}
void HostGetChannelTitle(int32_t channel, Str255& out) {
  HostService<kHostGetChannelTitle>()(S(channel), &out);
}
void HostGetChannelName(int32_t channel, Str255& out) {
  HostService<kHostGetChannelName>()(S(channel), &out);
}
void HostGetExtensionName(int32_t extensionRef, Str255& out) {
  HostService<kHostGetExtensionName>()(S(extensionRef), &out);
}
int16_t HostSettingCode(int32_t localCode, int32_t extensionRef) {
  return Signed16FromWord(HostService<kHostSettingCode>()(S(localCode), S(extensionRef)));
}

bool HostUserAborted() {
  return BooleanFromWord(HostService<kHostUserAborted>()());
}
void HostShowBusyCursor(int32_t kind) {
  HostService<kHostShowBusyCursor>()(S(kind));
}
void HostSpinBusyCursor(int32_t step) {
  HostService<kHostSpinBusyCursor>()(S(step));
}
void HostBeginBusy() {
  HostService<kHostBeginBusy>()();
}
void HostEndBusy() {
  HostService<kHostEndBusy>()();
}

bool HostQueryFlag(int32_t flag) {
  return BooleanFromWord(HostService<kHostQueryFlag>()(S(flag)));
}
intptr_t HostGetValue(int32_t number) {
  return HostService<kHostGetValue>()(S(number));
}
void HostBeginExtensionResources(int32_t extensionRef) {
  HostService<kHostBeginExtensionResources>()(S(extensionRef));
}
void HostEndExtensionResources(int32_t extensionRef) {
  HostService<kHostEndExtensionResources>()(S(extensionRef));
}

Handle HostNewHandle(int32_t size) {
  return HostService<kHostNewHandle>()(size);
}
void HostLockHandle(Handle handle) {
  HostService<kHostLockHandle>()(handle);
}
void HostUnlockHandle(Handle handle) {
  HostService<kHostUnlockHandle>()(handle);
}
void HostAdoptHandle(Handle handle) {
  HostService<kHostAdoptHandle>()(handle);
}
void HostDisposeHandle(Handle handle) {
  HostService<kHostDisposeHandle>()(handle);
}

DocumentRef HostGetDocument(int32_t which) {
  return HostService<kHostGetDocument>()(S(which));
}
int32_t HostBlockToPosition(DocumentRef doc, const BlockPosition* place) {
  return HostService<kHostBlockToPosition>()(doc, place);
}
void HostPositionToBlock(DocumentRef doc, int32_t position, BlockPosition* place) {
  HostService<kHostPositionToBlock>()(doc, position, place);
}
Handle HostGetRawData(DocumentRef doc, int32_t channel, int32_t block) {
  return HostService<kHostGetRawData>()(doc, S(channel), S(block));
}
void HostReleaseRawData(DocumentRef doc, int32_t channel, int32_t block) {
  HostService<kHostReleaseRawData>()(doc, S(channel), S(block));
}
bool HostHasComputedData(DocumentRef doc, int32_t channel, int32_t block) {
  return BooleanFromWord(HostService<kHostHasComputedData>()(doc, S(channel), S(block)));
}
Handle HostGetComputedData(DocumentRef doc, int32_t channel, int32_t block) {
  return HostService<kHostGetComputedData>()(doc, S(channel), S(block));
}
void HostReleaseComputedData(DocumentRef doc, int32_t channel, int32_t block) {
  HostService<kHostReleaseComputedData>()(doc, S(channel), S(block));
}
int16_t HostBlockLength(DocumentRef doc, int32_t block) {
  return Signed16FromWord(HostService<kHostBlockLength>()(doc, S(block)));
}
int16_t HostBlockStatus(DocumentRef doc, int32_t block) {
  return Signed16FromWord(HostService<kHostBlockStatus>()(doc, S(block)));
}
void HostGetBlockInfo(DocumentRef doc, int32_t block, BlockInfo* info) {
  HostService<kHostGetBlockInfo>()(doc, S(block), info);
}
void HostGetComputedChannelInfo(DocumentRef doc, int32_t channel, int32_t block,
                                ChannelInfo* info) {
  HostService<kHostGetComputedChannelInfo>()(doc, S(channel), S(block), info);
}
void HostGetComputedUnits(DocumentRef doc, int32_t channel, int32_t block, UnitsInfo* units) {
  HostService<kHostGetComputedUnits>()(doc, S(channel), S(block), units);
}
void HostGetComputedScaling(DocumentRef doc, int32_t channel, int32_t block, ScalingInfo* scaling) {
  HostService<kHostGetComputedScaling>()(doc, S(channel), S(block), scaling);
}
int16_t HostBlockCount(DocumentRef doc) {
  return Signed16FromWord(HostService<kHostBlockCount>()(doc));
}
void HostGetRange(DocumentRef doc, int32_t position, int32_t* first, int32_t* last) {
  HostService<kHostGetRange>()(doc, position, first, last);
}
bool HostHasRawData(DocumentRef doc, int32_t channel, int32_t block) {
  return BooleanFromWord(HostService<kHostHasRawData>()(doc, S(channel), S(block)));
}
void HostGetRawChannelInfo(DocumentRef doc, int32_t channel, int32_t block, ChannelInfo* info) {
  HostService<kHostGetRawChannelInfo>()(doc, S(channel), S(block), info);
}
void HostGetRawUnits(DocumentRef doc, int32_t channel, int32_t block, UnitsInfo* units) {
  HostService<kHostGetRawUnits>()(doc, S(channel), S(block), units);
}
void HostGetRawScaling(DocumentRef doc, int32_t channel, int32_t block, ScalingInfo* scaling) {
  HostService<kHostGetRawScaling>()(doc, S(channel), S(block), scaling);
}
