// One wrapper per host service. Each fetches its service from gHostTable at the moment of
// the call, passes small integers at their widths in the service list and narrows what comes
// back.
#pragma once

#include <cstdint>

#include "abi/records.h"
#include "abi/services.h"
#include "abi/types.h"

// Setting changes.
void HostApplySettingShort(int32_t code, int32_t channel, int32_t value);
// Pass 0 or 1 for an on/off value: an argument the service list gives one byte keeps only its low
// 8 bits, so 256 would arrive as 0.
void HostApplySettingBool(int32_t code, int32_t channel, int32_t value);
void HostApplySettingDouble(int32_t code, int32_t channel, double value);

// Dialogs and their items.
DialogRef HostLoadDialog(int32_t resourceID);
void HostModalDialog(ModalFilterUPP filter, int16_t* itemHit);
Rect HostGetItemRect(DialogRef dialog, int32_t item);
void HostSetItemText(DialogRef dialog, int32_t item, const Str255& text);
Str255 HostGetItemText(DialogRef dialog, int32_t item);
void HostEnableItem(DialogRef dialog, int32_t item, int32_t enable);
void HostSetItemOn(DialogRef dialog, int32_t item, int32_t on);
void HostSetItemValue(DialogRef dialog, int32_t item, int32_t value);
// The answer keeps the low 16 bits with their sign, so a service word of 40000 comes back as
// -25536.
int16_t HostGetItemValue(DialogRef dialog, int32_t item);
void HostShowItem(DialogRef dialog, int32_t item, int32_t show);
void HostSetItemDrawProc(DialogRef dialog, int32_t item, ItemDrawProc proc);
void HostShowDialog(DialogRef dialog);
void HostHideDialog(DialogRef dialog);
MenuRef HostGetItemMenu(DialogRef dialog, int32_t item);
void HostSetPopupValue(DialogRef dialog, int32_t item, int32_t value);
double HostGetItemNumber(DialogRef dialog, int32_t item, double minimum, double maximum);
void HostRegisterDialog(WindowRef window, const Str255& name, OSType type, int32_t resourceID,
                        int32_t second, int32_t value);
void HostFillChannelPopup(DialogRef dialog, int32_t item, int32_t first, int32_t flag,
                          int32_t last);
int16_t HostAskUser(const Str255& message);
void HostDrawText(const Str255& text, const Rect* box, int32_t justification);

// Messages, strings and numbers.
void HostReportError(const Str255& message);
double HostStringToNumber(const Str255& text);
Str255 HostNumberToString(double value, int32_t digits, int32_t flag);
// Text is both the template and the result, so a caller that needs the template again must pass a
// copy.
void HostInsertParam(Str255& text, const Str255& parameter);
void HostGetIndString(Handle list, int32_t index, Str255& out);
// Only the low byte of the service's word counts: 0x1B5 comes back as 0xB5.
uint8_t HostPrefixChar(int32_t power);
void HostGetChannelTitle(int32_t channel, Str255& out);
void HostGetChannelName(int32_t channel, Str255& out);
void HostGetExtensionName(int32_t extensionRef, Str255& out);
// Takes a local code such as kSetSource (8193) and gives the host's code for it. The result is
// signed, so compare it with a code of the same width and sign.
int16_t HostSettingCode(int32_t localCode, int32_t extensionRef);

// Progress and abort.
bool HostUserAborted();
void HostShowBusyCursor(int32_t kind);
// SourceCursor::Load calls this once per block it loads, not per sample, and only when its reader
// is marked busy.
void HostSpinBusyCursor(int32_t step);
void HostBeginBusy();
// A destructor that calls this must first check UnwindWatch, because a service that throws during
// unwinding would end the host's process.
void HostEndBusy();

// Environment.
bool HostQueryFlag(int32_t flag);
// Returned at pointer width, so the caller must do any narrowing itself.
intptr_t HostGetValue(int32_t number);
void HostBeginExtensionResources(int32_t extensionRef);
void HostEndExtensionResources(int32_t extensionRef);

// Memory.
Handle HostNewHandle(int32_t size);
// A pointer taken from *handle is dependable only while the block cannot move. NewSettingsRecord
// therefore locks before forming its Record reference and stays locked while the strings load and
// the own fields are filled.
void HostLockHandle(Handle handle);
// References into the block must not be used after this; keep the handle and dereference it again.
void HostUnlockHandle(Handle handle);
void HostAdoptHandle(Handle handle);
void HostDisposeHandle(Handle handle);

// The document (reached through the Doc layer only).
DocumentRef HostGetDocument(int32_t which);
int32_t HostBlockToPosition(DocumentRef doc, const BlockPosition* place);
// Cursors need both results: the block to fetch, and the offset within it to find the index of the
// block's first sample.
void HostPositionToBlock(DocumentRef doc, int32_t position, BlockPosition* place);
// A null result means no data. The handle is on loan and goes back through HostReleaseRawData, not
// HostDisposeHandle.
Handle HostGetRawData(DocumentRef doc, int32_t channel, int32_t block);
// The loan is named by channel and block, not by handle, so the borrower must remember those
// numbers.
void HostReleaseRawData(DocumentRef doc, int32_t channel, int32_t block);
bool HostHasComputedData(DocumentRef doc, int32_t channel, int32_t block);
Handle HostGetComputedData(DocumentRef doc, int32_t channel, int32_t block);
// Computed loans go back here and raw ones through HostReleaseRawData; SourceReader picks the pair
// by the same useComputed flag for both get and release.
void HostReleaseComputedData(DocumentRef doc, int32_t channel, int32_t block);
int16_t HostBlockLength(DocumentRef doc, int32_t block);
int16_t HostBlockStatus(DocumentRef doc, int32_t block);
void HostGetBlockInfo(DocumentRef doc, int32_t block, BlockInfo* info);
void HostGetComputedChannelInfo(DocumentRef doc, int32_t channel, int32_t block, ChannelInfo* info);
void HostGetComputedUnits(DocumentRef doc, int32_t channel, int32_t block, UnitsInfo* units);
void HostGetComputedScaling(DocumentRef doc, int32_t channel, int32_t block, ScalingInfo* scaling);
int16_t HostBlockCount(DocumentRef doc);
void HostGetRange(DocumentRef doc, int32_t position, int32_t* first, int32_t* last);
bool HostHasRawData(DocumentRef doc, int32_t channel, int32_t block);
void HostGetRawChannelInfo(DocumentRef doc, int32_t channel, int32_t block, ChannelInfo* info);
void HostGetRawUnits(DocumentRef doc, int32_t channel, int32_t block, UnitsInfo* units);
void HostGetRawScaling(DocumentRef doc, int32_t channel, int32_t block, ScalingInfo* scaling);
