// The host's service table: the index of every service the module may call, its C function
// type and its contract. Small integer arguments and results travel as full 32-bit words;
// the module's wrappers narrow them (see each comment for the width that counts).
//
// Tags say when a service may be called: [entry call] during any entry call, [modal dialog]
// while a dialog of the module is loaded, [sampling] between the start and stop events.
// Ownership: "owned by host" means the module never disposes of it.
#pragma once

#include <cstdint>

#include "abi/records.h"
#include "abi/types.h"

// Drawing procedure that the host calls for a user item of a dialog.
using ItemDrawProc = UserItemProcPtr;

// X(index, name, result, (arguments), arguments' names) for every service, in table order.
#define ABI_SERVICES(X)                                                                            \
  /* [entry call] code: unsigned 16; channel: signed 32; value: signed 16. The host delivers       \
     the change back to that channel's function as selector 10 with the local code. */             \
  X(7, HostApplySettingShort, void, (int32_t code, int32_t channel, int32_t value))                \
  /* [entry call] As above; value: byte, nonzero is true. */                                       \
  X(16, HostApplySettingBool, void, (int32_t code, int32_t channel, int32_t value))                \
  /* [entry call] As above with a double value. */                                                 \
  X(18, HostApplySettingDouble, void, (int32_t code, int32_t channel, double value))               \
  /* [entry call] id: signed 16. The dialog of the current resource file, or null. The             \
     module disposes of it with DisposeDialog. */                                                  \
  X(78, HostLoadDialog, DialogRef, (int32_t resourceID))                                           \
  /* [modal dialog] Handles the next event with filter and stores the item hit (0 = none). */      \
  X(79, HostModalDialog, void, (ModalFilterUPP filter, int16_t * itemHit))                         \
  /* [entry call] Shows the message to the user. */                                                \
  X(81, HostReportError, void, (const Str255* message))                                            \
  /* [entry call] The number the text holds. */                                                    \
  X(87, HostStringToNumber, double, (const Str255* text))                                          \
  /* [entry call] digits: signed 16; flag: byte. The text of the number. */                        \
  X(88, HostNumberToString, Str255, (double value, int32_t digits, int32_t flag))                  \
  /* [entry call] Puts parameter into the place the text's template marks, in place. */            \
  X(95, HostInsertParam, void, (Str255 * text, const Str255* parameter))                           \
  /* [entry call] Result: byte, true when the user asked to stop. */                               \
  X(97, HostUserAborted, int32_t, ())                                                              \
  /* [entry call] flag: signed 16. Result: byte, boolean. */                                       \
  X(98, HostQueryFlag, int32_t, (int32_t flag))                                                    \
  /* [modal dialog] item: signed 16. The item's rectangle. */                                      \
  X(102, HostGetItemRect, Rect, (DialogRef dialog, int32_t item))                                  \
  /* [modal dialog] item: signed 16. */                                                            \
  X(106, HostSetItemText, void, (DialogRef dialog, int32_t item, const Str255* text))              \
  /* [modal dialog] item: signed 16. */                                                            \
  X(107, HostGetItemText, Str255, (DialogRef dialog, int32_t item))                                \
  /* [modal dialog] item: signed 16; enable: byte. */                                              \
  X(109, HostEnableItem, void, (DialogRef dialog, int32_t item, int32_t enable))                   \
  /* [modal dialog] item: signed 16; on: byte. Turns a radio button on or off. */                  \
  X(112, HostSetItemOn, void, (DialogRef dialog, int32_t item, int32_t on))                        \
  /* [modal dialog] item, value: signed 16. */                                                     \
  X(113, HostSetItemValue, void, (DialogRef dialog, int32_t item, int32_t value))                  \
  /* [modal dialog] item: signed 16. Result: signed 16, a control's value. */                      \
  X(118, HostGetItemValue, int32_t, (DialogRef dialog, int32_t item))                              \
  /* [modal dialog] item: signed 16; show: byte. */                                                \
  X(119, HostShowItem, void, (DialogRef dialog, int32_t item, int32_t show))                       \
  /* [modal dialog] item: signed 16. The host calls proc whenever the user item is drawn. */       \
  X(135, HostSetItemDrawProc, void, (DialogRef dialog, int32_t item, ItemDrawProc proc))           \
  /* [modal dialog] */                                                                             \
  X(145, HostShowDialog, void, (DialogRef dialog))                                                 \
  /* [modal dialog] */                                                                             \
  X(146, HostHideDialog, void, (DialogRef dialog))                                                 \
  /* [entry call] kind: signed 16. Inside a busy bracket. */                                       \
  X(150, HostShowBusyCursor, void, (int32_t kind))                                                 \
  /* [entry call] step: signed 16. Inside a busy bracket. */                                       \
  X(153, HostSpinBusyCursor, void, (int32_t step))                                                 \
  /* [entry call] Opens a busy bracket; every one is closed by HostEndBusy in the same call. */    \
  X(155, HostBeginBusy, void, ())                                                                  \
  /* [entry call] */                                                                               \
  X(156, HostEndBusy, void, ())                                                                    \
  /* [entry call] number: signed 16 (1539 channel count, 200 standard filter, 205 window           \
     dialog filter). Pointer-wide result. */                                                       \
  X(172, HostGetValue, intptr_t, (int32_t number))                                                 \
  /* [entry call] The button the user chose, signed 16. */                                         \
  X(176, HostAskUser, int32_t, (const Str255* message))                                            \
  /* [entry call] index: signed 16, from 1. A null list or a missing item gives "". */             \
  X(181, HostGetIndString, void, (Handle list, int32_t index, Str255 * out))                       \
  /* [modal dialog] item: signed 16. The popup's menu, owned by the host. */                       \
  X(191, HostGetItemMenu, MenuRef, (DialogRef dialog, int32_t item))                               \
  /* [modal dialog] item, value: signed 16. */                                                     \
  X(192, HostSetPopupValue, void, (DialogRef dialog, int32_t item, int32_t value))                 \
  /* [modal dialog] item: signed 16. The item's number, within minimum..maximum. */                \
  X(212, HostGetItemNumber, double,                                                                \
    (DialogRef dialog, int32_t item, double minimum, double maximum))                              \
  /* [modal dialog] resourceID, second: signed 16. */                                              \
  X(302, HostRegisterDialog, void,                                                                 \
    (WindowRef window, const Str255* name, OSType type, int32_t resourceID, int32_t second,        \
     int32_t value))                                                                               \
  /* [entry call] size: signed 32. A new handle, or null when memory is short. Owned by the        \
     module until it is disposed of, adopted, or returned as a settings handle. */                 \
  X(307, HostNewHandle, Handle, (int32_t size))                                                    \
  /* [entry call] Every lock is undone by HostUnlockHandle in the same call. */                    \
  X(311, HostLockHandle, void, (Handle handle))                                                    \
  /* [entry call] */                                                                               \
  X(312, HostUnlockHandle, void, (Handle handle))                                                  \
  /* [entry call] The host takes ownership of a detached resource handle. */                       \
  X(314, HostAdoptHandle, void, (Handle handle))                                                   \
  /* [entry call] Disposes of a handle the module made with HostNewHandle. */                      \
  X(318, HostDisposeHandle, void, (Handle handle))                                                 \
  /* [modal dialog] justification: signed 16 (0 left, 1 centred). Draws text in box. */            \
  X(346, HostDrawText, void, (const Str255* text, const Rect* box, int32_t justification))         \
  /* [entry call] power: signed 16. Result: the prefix letter of 10^power, one byte. */            \
  X(409, HostPrefixChar, int32_t, (int32_t power))                                                 \
  /* [entry call] The document position of a block's sample. */                                    \
  X(465, HostBlockToPosition, int32_t, (DocumentRef doc, const BlockPosition* place))              \
  /* [entry call] The block and offset of a document position. */                                  \
  X(466, HostPositionToBlock, void, (DocumentRef doc, int32_t position, BlockPosition * place))    \
  /* [entry call] channel, block: signed 16. The channel's raw samples of the block, or null;      \
     kept in place until released once with HostReleaseRawData. Owned by host. */                  \
  X(468, HostGetRawData, Handle, (DocumentRef doc, int32_t channel, int32_t block))                \
  /* [entry call] Releases what HostGetRawData gave; never the data of a selector 8 call. */       \
  X(469, HostReleaseRawData, void, (DocumentRef doc, int32_t channel, int32_t block))              \
  /* [entry call] Result: byte, boolean. */                                                        \
  X(470, HostHasComputedData, int32_t, (DocumentRef doc, int32_t channel, int32_t block))          \
  /* [entry call] As HostGetRawData, for what the channel shows. */                                \
  X(471, HostGetComputedData, Handle, (DocumentRef doc, int32_t channel, int32_t block))           \
  /* [entry call] */                                                                               \
  X(472, HostReleaseComputedData, void, (DocumentRef doc, int32_t channel, int32_t block))         \
  /* [entry call] Result: signed 16, samples in the block (at most 32767). */                      \
  X(473, HostBlockLength, int32_t, (DocumentRef doc, int32_t block))                               \
  /* [entry call] Result: signed 16, positive when the block (-1: about to be sampled) is set      \
     up. */                                                                                        \
  X(474, HostBlockStatus, int32_t, (DocumentRef doc, int32_t block))                               \
  /* [entry call] */                                                                               \
  X(475, HostGetBlockInfo, void, (DocumentRef doc, int32_t block, BlockInfo * info))               \
  /* [entry call] */                                                                               \
  X(477, HostGetComputedChannelInfo, void,                                                         \
    (DocumentRef doc, int32_t channel, int32_t block, ChannelInfo * info))                         \
  /* [entry call] */                                                                               \
  X(482, HostGetComputedUnits, void,                                                               \
    (DocumentRef doc, int32_t channel, int32_t block, UnitsInfo * units))                          \
  /* [entry call] */                                                                               \
  X(485, HostGetComputedScaling, void,                                                             \
    (DocumentRef doc, int32_t channel, int32_t block, ScalingInfo * scaling))                      \
  /* [entry call] Result: signed 16, the number of recorded blocks. */                             \
  X(486, HostBlockCount, int32_t, (DocumentRef doc))                                               \
  /* [entry call] The first and last position (inclusive) of the stretch that holds position. */   \
  X(491, HostGetRange, void, (DocumentRef doc, int32_t position, int32_t * first, int32_t * last)) \
  /* [entry call] Result: byte, boolean. */                                                        \
  X(496, HostHasRawData, int32_t, (DocumentRef doc, int32_t channel, int32_t block))               \
  /* [entry call] */                                                                               \
  X(497, HostGetRawChannelInfo, void,                                                              \
    (DocumentRef doc, int32_t channel, int32_t block, ChannelInfo * info))                         \
  /* [entry call] */                                                                               \
  X(500, HostGetRawUnits, void,                                                                    \
    (DocumentRef doc, int32_t channel, int32_t block, UnitsInfo * units))                          \
  /* [entry call] */                                                                               \
  X(501, HostGetRawScaling, void,                                                                  \
    (DocumentRef doc, int32_t channel, int32_t block, ScalingInfo * scaling))                      \
  /* [entry call] channel: signed 16. */                                                           \
  X(540, HostGetChannelTitle, void, (int32_t channel, Str255 * out))                               \
  /* [modal dialog] item, first, last: signed 16; flag: byte. Fills a popup with channels. */      \
  X(568, HostFillChannelPopup, void,                                                               \
    (DialogRef dialog, int32_t item, int32_t first, int32_t flag, int32_t last))                   \
  /* [entry call] channel: signed 16. */                                                           \
  X(608, HostGetChannelName, void, (int32_t channel, Str255 * out))                                \
  /* [entry call] extensionRef: signed 16. Makes the module's resource file current until the      \
     matching HostEndExtensionResources in the same call. */                                       \
  X(628, HostBeginExtensionResources, void, (int32_t extensionRef))                                \
  /* [entry call] */                                                                               \
  X(629, HostEndExtensionResources, void, (int32_t extensionRef))                                  \
  /* [entry call] localCode: unsigned 16 value in a signed 16; extensionRef: signed 16. The        \
     host's code for the local code; result signed 16. */                                          \
  X(630, HostSettingCode, int32_t, (int32_t localCode, int32_t extensionRef))                      \
  /* [entry call] extensionRef: signed 16. */                                                      \
  X(637, HostGetExtensionName, void, (int32_t extensionRef, Str255 * out))                         \
  /* [entry call] which: signed 16. The document reference (may be null). */                       \
  X(654, HostGetDocument, DocumentRef, (int32_t which))

// Index of every service.
enum ServiceIndex : int {
#define ABI_SERVICE_INDEX(index, name, result, args) k##name = index,
  ABI_SERVICES(ABI_SERVICE_INDEX)
#undef ABI_SERVICE_INDEX
};

// C function type of every service: HostNewHandleFn and so on.
#define ABI_SERVICE_TYPE(index, name, result, args) using name##Fn = result(*) args;
ABI_SERVICES(ABI_SERVICE_TYPE)
#undef ABI_SERVICE_TYPE

// ServiceType<kHostNewHandle>::type is HostNewHandleFn.
template <int Index>
struct ServiceType;
#define ABI_SERVICE_TRAIT(index, name, result, args) \
  template <>                                        \
  struct ServiceType<index> {                        \
    using type = name##Fn;                           \
  };
ABI_SERVICES(ABI_SERVICE_TRAIT)
#undef ABI_SERVICE_TRAIT

#define ABI_SERVICE_COUNT_ONE(index, name, result, args) +1
constexpr int kServiceCount = 0 ABI_SERVICES(ABI_SERVICE_COUNT_ONE);
#undef ABI_SERVICE_COUNT_ONE
static_assert(kServiceCount == 67, "the module uses 67 services");

// One more than the highest index the module uses.
constexpr int kServiceTableSize = kHostGetDocument + 1;

// Generic entry of the table; cast to the service's type before the call.
using ServiceEntry = void (*)();

// The table: the service of index i at entry i (byte offset 4 * i on i386).
struct HostServiceTable {
  ServiceEntry entries[kServiceTableSize];
};

// Name of a listed service, or null for an index the module never uses.
constexpr const char* ServiceName(int index) {
  switch (index) {
#define ABI_SERVICE_NAME(index, name, result, args) \
  case index:                                       \
    return #name;
    ABI_SERVICES(ABI_SERVICE_NAME)
#undef ABI_SERVICE_NAME
    default:
      return nullptr;
  }
}
