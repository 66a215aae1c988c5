// Windows: a title, a reference constant, highlighting, visibility, a place on the screen, and
// a port for drawing their content. Calls given a window that does not exist (null, or
// disposed of) do nothing and answer 0, false, null or an empty text.
#pragma once

#include <cstdint>

#include "abi/types.h"

// The application's value stored with a window; wide enough for a pointer or a handle.
using SRefCon = intptr_t;

// Window kinds (procID) with a title bar: document windows and movable modal dialogs. The
// other kinds (1 to 3: modal dialog frames) have a border only.
constexpr int16_t documentProc = 0;
constexpr int16_t dBoxProc = 1;
constexpr int16_t plainDBox = 2;
constexpr int16_t altDBoxProc = 3;
constexpr int16_t noGrowDocProc = 4;
constexpr int16_t movableDBoxProc = 5;

// A new window whose content covers bounds (global coordinates) and whose port covers
// (0, 0, height, width). It starts highlighted. Null when bounds are empty.
WindowRef NewWindow(const Rect& bounds, const Str255& title, bool visible, int16_t procID,
                    bool goAway, SRefCon refCon);
// Frees the window and its port; the screen port becomes current if the window's port was.
void DisposeWindow(WindowRef window);

void GetWTitle(WindowRef window, Str255& title);
void SetWTitle(WindowRef window, const Str255& title);

void SetWRefCon(WindowRef window, SRefCon refCon);
SRefCon GetWRefCon(WindowRef window);

// Highlighted: the active, front window. The host unhighlights a window to show it behind
// another; its dialog text is then drawn in the inactive colour.
void HiliteWindow(WindowRef window, bool hilited);
bool IsWindowHilited(WindowRef window);

void ShowWindow(WindowRef window);
void HideWindow(WindowRef window);
bool IsWindowVisible(WindowRef window);

// Moves the content's top left corner to (h, v) in global coordinates; front is ignored
// (there is no window order).
void MoveWindow(WindowRef window, int16_t h, int16_t v, bool front);
int16_t GetWindowKind(WindowRef window);  // the procID it was made with
bool HasGoAwayBox(WindowRef window);

CGrafPtr GetWindowPort(WindowRef window);
// The port's bounds, (0, 0, height, width).
Rect* GetWindowPortBounds(WindowRef window, Rect* bounds);
// The content in global coordinates.
Rect* GetWindowContentBounds(WindowRef window, Rect* bounds);
// Content, title bar and border, in the local coordinates of the window's port.
Rect* GetWindowStructureBounds(WindowRef window, Rect* bounds);

// Windows not yet disposed of, for leak checks.
int32_t LiveWindowCount();
