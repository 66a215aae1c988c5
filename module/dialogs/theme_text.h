// Drawing dialog text in the theme's colour, and the clip of a whole window.
#pragma once

#include "toolbox/types.h"

// Saves the theme drawing state into state and sets the text colour for the dialog's window,
// active or inactive. When the state cannot be saved, nothing changes and state stays null.
void BeginThemeText(DialogRef dialog, ThemeDrawingState& state);

// Restores and disposes of a saved state, then empties state.
void EndThemeText(ThemeDrawingState& state);

void ClipToWindow(WindowRef window);
