/*
 * Brackets the drawing of dialog text: the state saved by BeginThemeText stays in the caller's
 * variable until EndThemeText, where null means there is nothing to put back.
 */
#include "dialogs/theme_text.h"

#include "toolbox/appearance.h"
#include "toolbox/dialogs.h"
#include "toolbox/quickdraw.h"
#include "toolbox/windows.h"

void BeginThemeText(DialogRef dialog, ThemeDrawingState& state) {
  state = nullptr;
  if (GetThemeDrawingState(&state) != noErr) {
    state = nullptr;
    return;
  }
  const WindowRef window = GetDialogWindow(dialog);
  const CGrafPtr port = GetWindowPort(window);
  const bool hilited = IsWindowHilited(window);
  const bool color = IsPortColor(port);
  // A port without colour counts as one bit deep, so its pixel map is not asked for.
  const int16_t depth = color ? GetPixDepth(GetPortPixMap(port)) : 1;
  SetThemeTextColor(hilited ? kThemeTextColorDialogActive : kThemeTextColorDialogInactive, depth,
                    color);
}

void EndThemeText(ThemeDrawingState& state) {
  if (state != nullptr) SetThemeDrawingState(state, true);
  state = nullptr;
}

void ClipToWindow(WindowRef window) {
  Rect bounds;
  GetWindowPortBounds(window, &bounds);
  ClipRect(&bounds);
}
