// Theme text colours and the saved drawing state that brackets drawing in them.
#pragma once

#include <cstdint>

#include "abi/types.h"

constexpr OSErr paramErr = -50;

// Theme text colours of dialog text.
constexpr int16_t kThemeTextColorDialogActive = 1;    // black
constexpr int16_t kThemeTextColorDialogInactive = 2;  // grey on a colour port of depth 4 or
                                                      // more; black otherwise

// Saves the current port's text and background colours into a new state (disposed of by
// SetThemeDrawingState(state, true) or DisposeThemeDrawingState). On failure *state is null.
OSErr GetThemeDrawingState(ThemeDrawingState* state);
// Restores the saved colours into the current port, then disposes of the state when
// disposeNow. A state that does not exist (null, or already disposed of) is refused with
// paramErr and changes nothing.
OSErr SetThemeDrawingState(ThemeDrawingState state, bool disposeNow);
OSErr DisposeThemeDrawingState(ThemeDrawingState state);

// Sets the current port's text colour to the theme's colour; paramErr for a colour it does
// not know, leaving the port as it was.
OSErr SetThemeTextColor(int16_t color, int16_t depth, bool isColorDevice);

// Host knob: GetThemeDrawingState fails with error from now on (noErr: it works again).
void SetThemeDrawingStateError(OSErr error);
// Saved states not yet disposed of, for leak checks.
int32_t LiveThemeDrawingStateCount();
