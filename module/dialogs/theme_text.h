// Drawing dialog text in the theme's colour, and the clip of a whole window.
#pragma once

#include "abi/types.h"

// Saves the theme drawing state into state and sets the text colour for the dialog's window,
// active or inactive. When the state cannot be saved, nothing changes and state stays null.
void BeginThemeText(DialogRef dialog, ThemeDrawingState& state);

// Restores and disposes of a saved state, then empties state.
void EndThemeText(ThemeDrawingState& state);

void ClipToWindow(WindowRef window);

// Theme text for the life of a drawing procedure: a service that throws while it draws still
// leaves the port's theme state restored.
class ThemeTextScope {
 public:
  explicit ThemeTextScope(DialogRef dialog) { BeginThemeText(dialog, state_); }
  ~ThemeTextScope() { EndThemeText(state_); }
  ThemeTextScope(const ThemeTextScope&) = delete;
  ThemeTextScope& operator=(const ThemeTextScope&) = delete;

 private:
  ThemeDrawingState state_ = nullptr;
};
