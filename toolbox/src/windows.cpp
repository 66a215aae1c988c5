// Windows and their ports.
#include "port_record.h"
#include "registry.h"
#include "toolbox/text.h"
#include "window_record.h"

namespace {

// Height of the title bar and width of the border around the content, in pixels.
constexpr int16_t kTitleBarHeight = 22;
constexpr int16_t kBorderWidth = 1;

}  // namespace

// Goes through the registry instead of following the pointer, which lets the functions below
// handle null or disposed windows without failing.
OpaqueWindow* FindWindow(WindowRef window) {
  return RegistryOf<OpaqueWindow>().Find(window);
}

// Every procID other than these three counts as having a title bar, including unknown values.
bool KindHasTitleBar(int16_t procID) {
  return procID != dBoxProc && procID != plainDBox && procID != altDBoxProc;
}

// The window gets a port of its own, the size of bounds, with the top left corner of bounds as its
// origin. Bounds of top 40, left 20, bottom 140 and right 220 give a port 200 wide and 100 high at
// v 40, h 20. Empty or inverted bounds give null.
WindowRef NewWindow(const Rect& bounds, const Str255& title, bool visible, int16_t procID,
                    bool goAway, SRefCon refCon) {
  if (bounds.bottom <= bounds.top || bounds.right <= bounds.left) return nullptr;
  auto window = std::make_unique<OpaqueWindow>();
  window->port = NewPort(int16_t(bounds.right - bounds.left), int16_t(bounds.bottom - bounds.top),
                         Point{bounds.top, bounds.left});
  window->title = Str255Bytes(title);
  window->refCon = refCon;
  window->procID = procID;
  window->visible = visible;
  window->goAway = goAway;
  // The registry takes ownership; hilited and dialog keep their defaults, so a new window is
  // hilited and belongs to no dialog.
  return RegistryOf<OpaqueWindow>().Add(std::move(window));
}

// Unknown windows are ignored, so disposing twice does no harm.
void DisposeWindow(WindowRef window) {
  OpaqueWindow* found = FindWindow(window);
  if (!found) return;
  // The port goes first, since found cannot be used once the window has been removed.
  DisposePort(found->port);
  RegistryOf<OpaqueWindow>().Remove(window);
}

// An unknown window gives an empty title, the same answer as a window without one.
void GetWTitle(WindowRef window, Str255& title) {
  const OpaqueWindow* found = FindWindow(window);
  title = MakeStr255(found ? found->title : "");
}

void SetWTitle(WindowRef window, const Str255& title) {
  if (OpaqueWindow* found = FindWindow(window)) found->title = Str255Bytes(title);
}

void SetWRefCon(WindowRef window, SRefCon refCon) {
  if (OpaqueWindow* found = FindWindow(window)) found->refCon = refCon;
}

// 0 is also the initial value, so it does not tell an unknown window from one whose value was
// never set.
SRefCon GetWRefCon(WindowRef window) {
  const OpaqueWindow* found = FindWindow(window);
  return found ? found->refCon : 0;
}

// Only records the state; nothing is redrawn, and other windows keep theirs.
void HiliteWindow(WindowRef window, bool hilited) {
  if (OpaqueWindow* found = FindWindow(window)) found->hilited = hilited;
}

bool IsWindowHilited(WindowRef window) {
  const OpaqueWindow* found = FindWindow(window);
  return found && found->hilited;
}

// Like HideWindow, this only changes the flag that IsWindowVisible reports.
void ShowWindow(WindowRef window) {
  if (OpaqueWindow* found = FindWindow(window)) found->visible = true;
}

void HideWindow(WindowRef window) {
  if (OpaqueWindow* found = FindWindow(window)) found->visible = false;
}

bool IsWindowVisible(WindowRef window) {
  const OpaqueWindow* found = FindWindow(window);
  return found && found->visible;
}

// The position is kept only as the origin of the port, so changing that moves the content bounds
// and leaves the size alone. The last argument is ignored.
void MoveWindow(WindowRef window, int16_t h, int16_t v, bool) {
  if (const OpaqueWindow* found = FindWindow(window)) FindPort(found->port)->origin = {v, h};
}

// Answers the procID given to NewWindow, or 0 for an unknown window.
int16_t GetWindowKind(WindowRef window) {
  const OpaqueWindow* found = FindWindow(window);
  return found ? found->procID : 0;
}

bool HasGoAwayBox(WindowRef window) {
  const OpaqueWindow* found = FindWindow(window);
  return found && found->goAway;
}

// The port still belongs to the window and is disposed of with it.
CGrafPtr GetWindowPort(WindowRef window) {
  const OpaqueWindow* found = FindWindow(window);
  return found ? found->port : nullptr;
}

Rect* GetWindowPortBounds(WindowRef window, Rect* bounds) {
  return GetPortBounds(GetWindowPort(window), bounds);
}

// Shifts the size of the port by its origin. After NewWindow with top 40, left 20, bottom 140 and
// right 220, this gives those four values back.
Rect* GetWindowContentBounds(WindowRef window, Rect* bounds) {
  if (!bounds) return bounds;
  const OpaqueWindow* found = FindWindow(window);
  if (!found) {
    *bounds = Rect{};
    return bounds;
  }
  // The port is used without a null test: a window holds its port from creation until
  // DisposeWindow.
  const OpaquePort& port = *FindPort(found->port);
  *bounds = {port.origin.v, port.origin.h, int16_t(port.origin.v + port.bounds.bottom),
             int16_t(port.origin.h + port.bounds.right)};
  return bounds;
}

Rect* GetWindowStructureBounds(WindowRef window, Rect* bounds) {
  if (!bounds) return bounds;
  const OpaqueWindow* found = FindWindow(window);
  if (!found) {
    *bounds = Rect{};
    return bounds;
  }
  const Rect content = FindPort(found->port)->bounds;
  const int16_t titleBar = KindHasTitleBar(found->procID) ? kTitleBarHeight : 0;
  *bounds = {int16_t(content.top - kBorderWidth - titleBar), int16_t(content.left - kBorderWidth),
             int16_t(content.bottom + kBorderWidth), int16_t(content.right + kBorderWidth)};
  return bounds;
}

int32_t LiveWindowCount() {
  return RegistryOf<OpaqueWindow>().size();
}
