// Theme text colours and saved drawing states.
#include "port_record.h"
#include "registry.h"
#include "theme_colors.h"
#include "toolbox/appearance.h"

// The two colours of a port at the time of saving; the registry owns the object until it is
// disposed of.
struct OpaqueThemeDrawingState {
  RGBColor foreColor;
  RGBColor backColor;
};

namespace {

constexpr RGBColor kInactiveTextColor = {0x7F7F, 0x7F7F, 0x7F7F};
constexpr int16_t kShadesDepth = 4;  // the least depth at which grey is shown as grey

// Set through SetThemeDrawingStateError and consulted only by GetThemeDrawingState; restoring and
// disposing ignore it.
OSErr& StateError() {
  static OSErr error = noErr;
  return error;
}

RGBColor InactiveColor(int16_t depth, bool isColorDevice) {
  return isColorDevice && depth >= kShadesDepth ? kInactiveTextColor : kBlackColor;
}

}  // namespace

// Takes depth and colour capability from the port itself, while SetThemeTextColor is told them by
// its caller.
RGBColor DialogTextColor(bool active, const OpaquePort& port) {
  return active ? kBlackColor : InactiveColor(port.pixMap.pixelSize, port.isColor);
}

// Saves the colours of the current port. The caller must dispose of the state, either directly or
// through SetThemeDrawingState; on an error after the null test the caller's state is null.
OSErr GetThemeDrawingState(ThemeDrawingState* state) {
  if (!state) return paramErr;
  *state = nullptr;
  if (StateError() != noErr) return StateError();
  const OpaquePort& port = CurrentPort();
  *state = RegistryOf<OpaqueThemeDrawingState>().Add(std::make_unique<OpaqueThemeDrawingState>(
      OpaqueThemeDrawingState{port.foreColor, port.backColor}));
  return noErr;
}

// Restores into whichever port is current now, which need not be the one saved. An unknown state
// gives paramErr and changes nothing.
OSErr SetThemeDrawingState(ThemeDrawingState state, bool disposeNow) {
  const OpaqueThemeDrawingState* saved = RegistryOf<OpaqueThemeDrawingState>().Find(state);
  if (!saved) return paramErr;
  OpaquePort& port = CurrentPort();
  port.foreColor = saved->foreColor;
  port.backColor = saved->backColor;
  // Comes last because saved points to the object that is removed here.
  if (disposeNow) RegistryOf<OpaqueThemeDrawingState>().Remove(state);
  return noErr;
}

OSErr DisposeThemeDrawingState(ThemeDrawingState state) {
  return RegistryOf<OpaqueThemeDrawingState>().Remove(state) ? noErr : paramErr;
}

// An unsupported colour code returns before the port is touched.
OSErr SetThemeTextColor(int16_t color, int16_t depth, bool isColorDevice) {
  RGBColor text;
  switch (color) {
    case kThemeTextColorDialogActive:
      text = kBlackColor;
      break;
    case kThemeTextColorDialogInactive:
      text = InactiveColor(depth, isColorDevice);
      break;
    default:
      return paramErr;
  }
  CurrentPort().foreColor = text;
  return noErr;
}

void SetThemeDrawingStateError(OSErr error) {
  StateError() = error;
}

int32_t LiveThemeDrawingStateCount() {
  return RegistryOf<OpaqueThemeDrawingState>().size();
}
