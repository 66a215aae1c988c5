// The host's service table: the index of every service the module may call, its C function
// type, the width of each small integer it passes and gets back, and its contract. Small
// integers travel as full 32-bit words; only their width counts. The module's wrappers narrow
// by these widths and the host checks by them (abi/service_widths.h).
//
// Tags say when a service may be called: [entry call] during any entry call, [modal dialog]
// while a dialog of the module is loaded, [sampling] between the start and stop events.
// Ownership: "owned by host" means the module never disposes of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

#include "abi/records.h"
#include "abi/service_widths.h"
#include "abi/types.h"

// Drawing procedure that the host calls for a user item of a dialog.
using ItemDrawProc = UserItemProcPtr;

// X(index, name, result, (arguments), result width, (argument widths)) for every service, in
// table order. A result width is Whole, S16, Byte or Bool; each argument is given with its
// width: S16(name), U16(name), BYTE(name) or WHOLE(name) for one passed as it is.
#define ABI_SERVICES(X)                                                                            \
  /* [entry call] The host delivers the change back to that channel's function as an               \
     ApplySetting call (selector 10) with the local code. */                                       \
  X(7, HostApplySettingShort, void, (int32_t code, int32_t channel, int32_t value), Whole,         \
    (U16(code), WHOLE(channel), S16(value)))                                                       \
  /* [entry call] As above; a value of nonzero is true. */                                         \
  X(16, HostApplySettingBool, void, (int32_t code, int32_t channel, int32_t value), Whole,         \
    (U16(code), WHOLE(channel), BYTE(value)))                                                      \
  /* [entry call] As above with a double value. */                                                 \
  X(18, HostApplySettingDouble, void, (int32_t code, int32_t channel, double value), Whole,        \
    (U16(code), WHOLE(channel), WHOLE(value)))                                                     \
  /* [entry call] The dialog of the current resource file, or null. The module disposes            \
     of it with DisposeDialog. */                                                                  \
  X(78, HostLoadDialog, DialogRef, (int32_t resourceID), Whole, (S16(resourceID)))                 \
  /* [modal dialog] Handles the next event with filter and stores the item hit (0 = none). */      \
  X(79, HostModalDialog, void, (ModalFilterUPP filter, int16_t * itemHit), Whole,                  \
    (WHOLE(filter), WHOLE(itemHit)))                                                               \
  /* [entry call] Shows the message to the user. */                                                \
  X(81, HostReportError, void, (const Str255* message), Whole, (WHOLE(message)))                   \
  /* [entry call] The number the text holds. */                                                    \
  X(87, HostStringToNumber, double, (const Str255* text), Whole, (WHOLE(text)))                    \
  /* [entry call] The text of the number. */                                                       \
  X(88, HostNumberToString, Str255, (double value, int32_t digits, int32_t flag), Whole,           \
    (WHOLE(value), S16(digits), BYTE(flag)))                                                       \
  /* [entry call] Puts parameter into the place the text's template marks, in place. */            \
  X(95, HostInsertParam, void, (Str255 * text, const Str255* parameter), Whole,                    \
    (WHOLE(text), WHOLE(parameter)))                                                               \
  /* [entry call] True when the user asked to stop. */                                             \
  X(97, HostUserAborted, int32_t, (), Bool, ())                                                    \
  /* [entry call] */                                                                               \
  X(98, HostQueryFlag, int32_t, (int32_t flag), Bool, (S16(flag)))                                 \
  /* [modal dialog] The item's rectangle. */                                                       \
  X(102, HostGetItemRect, Rect, (DialogRef dialog, int32_t item), Whole,                           \
    (WHOLE(dialog), S16(item)))                                                                    \
  /* [modal dialog] */                                                                             \
  X(106, HostSetItemText, void, (DialogRef dialog, int32_t item, const Str255* text), Whole,       \
    (WHOLE(dialog), S16(item), WHOLE(text)))                                                       \
  /* [modal dialog] */                                                                             \
  X(107, HostGetItemText, Str255, (DialogRef dialog, int32_t item), Whole,                         \
    (WHOLE(dialog), S16(item)))                                                                    \
  /* [modal dialog] */                                                                             \
  X(109, HostEnableItem, void, (DialogRef dialog, int32_t item, int32_t enable), Whole,            \
    (WHOLE(dialog), S16(item), BYTE(enable)))                                                      \
  /* [modal dialog] Turns a radio button on or off. */                                             \
  X(112, HostSetItemOn, void, (DialogRef dialog, int32_t item, int32_t on), Whole,                 \
    (WHOLE(dialog), S16(item), BYTE(on)))                                                          \
  /* [modal dialog] */                                                                             \
  X(113, HostSetItemValue, void, (DialogRef dialog, int32_t item, int32_t value), Whole,           \
    (WHOLE(dialog), S16(item), S16(value)))                                                        \
  /* [modal dialog] A control's value. */                                                          \
  X(118, HostGetItemValue, int32_t, (DialogRef dialog, int32_t item), S16,                         \
    (WHOLE(dialog), S16(item)))                                                                    \
  /* [modal dialog] */                                                                             \
  X(119, HostShowItem, void, (DialogRef dialog, int32_t item, int32_t show), Whole,                \
    (WHOLE(dialog), S16(item), BYTE(show)))                                                        \
  /* [modal dialog] The host calls proc whenever the user item is drawn. */                        \
  X(135, HostSetItemDrawProc, void, (DialogRef dialog, int32_t item, ItemDrawProc proc), Whole,    \
    (WHOLE(dialog), S16(item), WHOLE(proc)))                                                       \
  /* [modal dialog] */                                                                             \
  X(145, HostShowDialog, void, (DialogRef dialog), Whole, (WHOLE(dialog)))                         \
  /* [modal dialog] */                                                                             \
  X(146, HostHideDialog, void, (DialogRef dialog), Whole, (WHOLE(dialog)))                         \
  /* [entry call] Inside a busy bracket. */                                                        \
  X(150, HostShowBusyCursor, void, (int32_t kind), Whole, (S16(kind)))                             \
  /* [entry call] Inside a busy bracket. */                                                        \
  X(153, HostSpinBusyCursor, void, (int32_t step), Whole, (S16(step)))                             \
  /* [entry call] Opens a busy bracket; every one is closed by HostEndBusy in the same call. */    \
  X(155, HostBeginBusy, void, (), Whole, ())                                                       \
  /* [entry call] */                                                                               \
  X(156, HostEndBusy, void, (), Whole, ())                                                         \
  /* [entry call] number: 1539 channel count, 200 standard filter, 205 window dialog               \
     filter (abi/host_values.h). Pointer-wide result. */                                           \
  X(172, HostGetValue, intptr_t, (int32_t number), Whole, (S16(number)))                           \
  /* [entry call] The button the user chose. */                                                    \
  X(176, HostAskUser, int32_t, (const Str255* message), S16, (WHOLE(message)))                     \
  /* [entry call] index from 1. A null list or a missing item gives "". */                         \
  X(181, HostGetIndString, void, (Handle list, int32_t index, Str255 * out), Whole,                \
    (WHOLE(list), S16(index), WHOLE(out)))                                                         \
  /* [modal dialog] The popup's menu, owned by the host. */                                        \
  X(191, HostGetItemMenu, MenuRef, (DialogRef dialog, int32_t item), Whole,                        \
    (WHOLE(dialog), S16(item)))                                                                    \
  /* [modal dialog] */                                                                             \
  X(192, HostSetPopupValue, void, (DialogRef dialog, int32_t item, int32_t value), Whole,          \
    (WHOLE(dialog), S16(item), S16(value)))                                                        \
  /* [modal dialog] The item's number, within minimum..maximum. */                                 \
  X(212, HostGetItemNumber, double,                                                                \
    (DialogRef dialog, int32_t item, double minimum, double maximum), Whole,                       \
    (WHOLE(dialog), S16(item), WHOLE(minimum), WHOLE(maximum)))                                    \
  /* [modal dialog] */                                                                             \
  X(302, HostRegisterDialog, void,                                                                 \
    (WindowRef window, const Str255* name, OSType type, int32_t resourceID, int32_t second,        \
     int32_t value),                                                                               \
    Whole, (WHOLE(window), WHOLE(name), WHOLE(type), S16(resourceID), S16(second), WHOLE(value)))  \
  /* [entry call] A new handle, or null when memory is short. Owned by the module until            \
     it is disposed of, adopted, or returned as a settings handle. */                              \
  X(307, HostNewHandle, Handle, (int32_t size), Whole, (WHOLE(size)))                              \
  /* [entry call] Every lock is undone by HostUnlockHandle in the same call. */                    \
  X(311, HostLockHandle, void, (Handle handle), Whole, (WHOLE(handle)))                            \
  /* [entry call] */                                                                               \
  X(312, HostUnlockHandle, void, (Handle handle), Whole, (WHOLE(handle)))                          \
  /* [entry call] The host takes ownership of a detached resource handle. */                       \
  X(314, HostAdoptHandle, void, (Handle handle), Whole, (WHOLE(handle)))                           \
  /* [entry call] Disposes of a handle the module made with HostNewHandle. */                      \
  X(318, HostDisposeHandle, void, (Handle handle), Whole, (WHOLE(handle)))                         \
  /* [modal dialog] justification: 0 left,  1 centred. Draws text in box. */                       \
  X(346, HostDrawText, void, (const Str255* text, const Rect* box, int32_t justification), Whole,  \
    (WHOLE(text), WHOLE(box), S16(justification)))                                                 \
  /* [entry call] The prefix letter of 10^power. */                                                \
  X(409, HostPrefixChar, int32_t, (int32_t power), Byte, (S16(power)))                             \
  /* [entry call] The document position of a block's sample. */                                    \
  X(465, HostBlockToPosition, int32_t, (DocumentRef doc, const BlockPosition* place), Whole,       \
    (WHOLE(doc), WHOLE(place)))                                                                    \
  /* [entry call] The block and offset of a document position. */                                  \
  X(466, HostPositionToBlock, void, (DocumentRef doc, int32_t position, BlockPosition * place),    \
    Whole, (WHOLE(doc), WHOLE(position), WHOLE(place)))                                            \
  /* [entry call] The channel's raw samples of the block, or null;                                 \
     kept in place until released once with HostReleaseRawData. Owned by host. */                  \
  X(468, HostGetRawData, Handle, (DocumentRef doc, int32_t channel, int32_t block), Whole,         \
    (WHOLE(doc), S16(channel), S16(block)))                                                        \
  /* [entry call] Releases what HostGetRawData gave; never the data of a selector 8 call. */       \
  X(469, HostReleaseRawData, void, (DocumentRef doc, int32_t channel, int32_t block), Whole,       \
    (WHOLE(doc), S16(channel), S16(block)))                                                        \
  /* [entry call] */                                                                               \
  X(470, HostHasComputedData, int32_t, (DocumentRef doc, int32_t channel, int32_t block), Bool,    \
    (WHOLE(doc), S16(channel), S16(block)))                                                        \
  /* [entry call] As HostGetRawData, for what the channel shows. */                                \
  X(471, HostGetComputedData, Handle, (DocumentRef doc, int32_t channel, int32_t block), Whole,    \
    (WHOLE(doc), S16(channel), S16(block)))                                                        \
  /* [entry call] */                                                                               \
  X(472, HostReleaseComputedData, void, (DocumentRef doc, int32_t channel, int32_t block), Whole,  \
    (WHOLE(doc), S16(channel), S16(block)))                                                        \
  /* [entry call] Samples in the block (at most 32767). */                                         \
  X(473, HostBlockLength, int32_t, (DocumentRef doc, int32_t block), S16,                          \
    (WHOLE(doc), S16(block)))                                                                      \
  /* [entry call] Positive when the block (-1: about to be sampled) is set                         \
     up. */                                                                                        \
  X(474, HostBlockStatus, int32_t, (DocumentRef doc, int32_t block), S16,                          \
    (WHOLE(doc), S16(block)))                                                                      \
  /* [entry call] */                                                                               \
  X(475, HostGetBlockInfo, void, (DocumentRef doc, int32_t block, BlockInfo * info), Whole,        \
    (WHOLE(doc), S16(block), WHOLE(info)))                                                         \
  /* [entry call] */                                                                               \
  X(477, HostGetComputedChannelInfo, void,                                                         \
    (DocumentRef doc, int32_t channel, int32_t block, ChannelInfo * info), Whole,                  \
    (WHOLE(doc), S16(channel), S16(block), WHOLE(info)))                                           \
  /* [entry call] */                                                                               \
  X(482, HostGetComputedUnits, void,                                                               \
    (DocumentRef doc, int32_t channel, int32_t block, UnitsInfo * units), Whole,                   \
    (WHOLE(doc), S16(channel), S16(block), WHOLE(units)))                                          \
  /* [entry call] */                                                                               \
  X(485, HostGetComputedScaling, void,                                                             \
    (DocumentRef doc, int32_t channel, int32_t block, ScalingInfo * scaling), Whole,               \
    (WHOLE(doc), S16(channel), S16(block), WHOLE(scaling)))                                        \
  /* [entry call] The number of recorded blocks. */                                                \
  X(486, HostBlockCount, int32_t, (DocumentRef doc), S16, (WHOLE(doc)))                            \
  /* [entry call] The first and last position (inclusive) of the stretch that holds position. */   \
  X(491, HostGetRange, void, (DocumentRef doc, int32_t position, int32_t * first, int32_t * last), \
    Whole, (WHOLE(doc), WHOLE(position), WHOLE(first), WHOLE(last)))                               \
  /* [entry call] */                                                                               \
  X(496, HostHasRawData, int32_t, (DocumentRef doc, int32_t channel, int32_t block), Bool,         \
    (WHOLE(doc), S16(channel), S16(block)))                                                        \
  /* [entry call] */                                                                               \
  X(497, HostGetRawChannelInfo, void,                                                              \
    (DocumentRef doc, int32_t channel, int32_t block, ChannelInfo * info), Whole,                  \
    (WHOLE(doc), S16(channel), S16(block), WHOLE(info)))                                           \
  /* [entry call] */                                                                               \
  X(500, HostGetRawUnits, void,                                                                    \
    (DocumentRef doc, int32_t channel, int32_t block, UnitsInfo * units), Whole,                   \
    (WHOLE(doc), S16(channel), S16(block), WHOLE(units)))                                          \
  /* [entry call] */                                                                               \
  X(501, HostGetRawScaling, void,                                                                  \
    (DocumentRef doc, int32_t channel, int32_t block, ScalingInfo * scaling), Whole,               \
    (WHOLE(doc), S16(channel), S16(block), WHOLE(scaling)))                                        \
  /* [entry call] */                                                                               \
  X(540, HostGetChannelTitle, void, (int32_t channel, Str255 * out), Whole,                        \
    (S16(channel), WHOLE(out)))                                                                    \
  /* [modal dialog] Fills a popup with channels. */                                                \
  X(568, HostFillChannelPopup, void,                                                               \
    (DialogRef dialog, int32_t item, int32_t first, int32_t flag, int32_t last), Whole,            \
    (WHOLE(dialog), S16(item), S16(first), BYTE(flag), S16(last)))                                 \
  /* [entry call] */                                                                               \
  X(608, HostGetChannelName, void, (int32_t channel, Str255 * out), Whole,                         \
    (S16(channel), WHOLE(out)))                                                                    \
  /* [entry call] Makes the module's resource file current until the                               \
     matching HostEndExtensionResources in the same call. */                                       \
  X(628, HostBeginExtensionResources, void, (int32_t extensionRef), Whole, (S16(extensionRef)))    \
  /* [entry call] */                                                                               \
  X(629, HostEndExtensionResources, void, (int32_t extensionRef), Whole, (S16(extensionRef)))      \
  /* [entry call] The host's code for the local code; the unsigned local code travels as           \
     a signed 16-bit value. */                                                                     \
  X(630, HostSettingCode, int32_t, (int32_t localCode, int32_t extensionRef), S16,                 \
    (S16(localCode), S16(extensionRef)))                                                           \
  /* [entry call] */                                                                               \
  X(637, HostGetExtensionName, void, (int32_t extensionRef, Str255 * out), Whole,                  \
    (S16(extensionRef), WHOLE(out)))                                                               \
  /* [entry call] The document reference (may be null). */                                         \
  X(654, HostGetDocument, DocumentRef, (int32_t which), Whole, (S16(which)))

// Index of every service.
enum ServiceIndex : int {
#define ABI_SERVICE_INDEX(index, name, result, args, resultWidth, arguments) k##name = index,
  ABI_SERVICES(ABI_SERVICE_INDEX)
#undef ABI_SERVICE_INDEX
};

// C function type of every service: HostNewHandleFn and so on.
#define ABI_SERVICE_TYPE(index, name, result, args, resultWidth, arguments) \
  using name##Fn = result(*) args;
ABI_SERVICES(ABI_SERVICE_TYPE)
#undef ABI_SERVICE_TYPE

// ServiceType<kHostNewHandle>::type is HostNewHandleFn.
template <int Index>
struct ServiceType;
#define ABI_SERVICE_TRAIT(index, name, result, args, resultWidth, arguments) \
  template <>                                                                \
  struct ServiceType<index> {                                                \
    using type = name##Fn;                                                   \
  };
ABI_SERVICES(ABI_SERVICE_TRAIT)
#undef ABI_SERVICE_TRAIT

// ServiceContract<kHostGetItemValue>: the width of the service's result and of each of its
// arguments, in order, with their names. Only 32-bit integers are narrowed.
template <int Index>
struct ServiceContract;
template <typename Fn>
struct ServiceSignature;
template <typename R, typename... Arguments>
struct ServiceSignature<R (*)(Arguments...)> {
  using Result = R;
  static constexpr size_t kArity = sizeof...(Arguments);
  static constexpr bool kNarrowable[sizeof...(Arguments) + 1] = {
      std::is_same_v<Arguments, int32_t>..., false};
  static constexpr bool kResultNarrowable = std::is_same_v<R, int32_t>;
};
template <typename Fn, size_t N>
constexpr bool WidthsFit(Width result, const std::array<ServiceArgument, N>& arguments) {
  using Signature = ServiceSignature<Fn>;
  if (N != Signature::kArity) return false;
  if (result != Width::kWhole && !Signature::kResultNarrowable) return false;
  for (size_t i = 0; i < N; ++i) {
    const Width width = arguments[i].width;
    if (width == Width::kBool) return false;
    if (width != Width::kWhole && !Signature::kNarrowable[i]) return false;
  }
  return true;
}
#define S16(name)      \
  ServiceArgument {    \
    Width::kS16, #name \
  }
#define U16(name)      \
  ServiceArgument {    \
    Width::kU16, #name \
  }
#define BYTE(name)      \
  ServiceArgument {     \
    Width::kByte, #name \
  }
#define WHOLE(name)      \
  ServiceArgument {      \
    Width::kWhole, #name \
  }
#define ABI_SERVICE_CONTRACT(index, name, result, args, resultWidth, arguments)                 \
  template <>                                                                                   \
  struct ServiceContract<index> {                                                               \
    static constexpr Width kResult = Width::k##resultWidth;                                     \
    static constexpr auto kArguments = ServiceArguments arguments;                              \
  };                                                                                            \
  static_assert(                                                                                \
      WidthsFit<name##Fn>(ServiceContract<index>::kResult, ServiceContract<index>::kArguments), \
      #name ": one width per argument, narrowing 32-bit integers only");
ABI_SERVICES(ABI_SERVICE_CONTRACT)
#undef ABI_SERVICE_CONTRACT
#undef WHOLE
#undef BYTE
#undef U16
#undef S16

#define ABI_SERVICE_COUNT_ONE(index, name, result, args, resultWidth, arguments) +1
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
#define ABI_SERVICE_NAME(index, name, result, args, resultWidth, arguments) \
  case index:                                                               \
    return #name;
    ABI_SERVICES(ABI_SERVICE_NAME)
#undef ABI_SERVICE_NAME
    default:
      return nullptr;
  }
}

// The argument widths of a listed service, or none for an index the module never uses.
constexpr std::span<const ServiceArgument> ServiceArgumentsOf(int index) {
  switch (index) {
#define ABI_SERVICE_ARGUMENTS(index, name, result, args, resultWidth, arguments) \
  case index:                                                                    \
    return ServiceContract<index>::kArguments;
    ABI_SERVICES(ABI_SERVICE_ARGUMENTS)
#undef ABI_SERVICE_ARGUMENTS
    default:
      return {};
  }
}
