/*
 * Runs the module's draw procedures for dialog items and reports what they leave changed.
 * DrawModuleItem notes the current port, the text colour and the number of live theme states,
 * calls the procedure, and compares afterwards. Each difference becomes a breach on the living
 * host, and port, font, clip and colour are put back so that the next item does not inherit them.
 * Theme states are only counted, not disposed of.
 */
#include "item_drawing.h"

#include "hostkit/host.h"
#include "toolbox/appearance.h"
#include "toolbox/quickdraw.h"

namespace hostkit {

namespace {

std::string RectText(const Rect& r) {
  return "(" + std::to_string(r.top) + ", " + std::to_string(r.left) + ", " +
         std::to_string(r.bottom) + ", " + std::to_string(r.right) + ")";
}

std::string ColorText(const RGBColor& c) {
  return "(" + std::to_string(c.red) + ", " + std::to_string(c.green) + ", " +
         std::to_string(c.blue) + ")";
}

bool SameRect(const Rect& a, const Rect& b) {
  return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

}  // namespace

// TextFont, TextSize and ClipRect act on the current port, so the given port is made current for
// the work and the caller's port is set again at the end.
std::vector<std::string> RestoreDrawingState(CGrafPtr port) {
  std::vector<std::string> problems;
  GrafPtr current;
  GetPort(&current);
  SetPort(port);
  const int16_t font = GetPortTextFont(port);
  const int16_t size = GetPortTextSize(port);
  if (font != 0 || size != 0) {
    problems.push_back("font " + std::to_string(font) + " at size " + std::to_string(size) +
                       ", not font 0 at size 0");
    TextFont(0);
    TextSize(0);
  }
  Rect clip;
  Rect bounds;
  GetPortClipRect(port, &clip);
  GetPortBounds(port, &bounds);
  if (!SameRect(clip, bounds)) {
    problems.push_back("the clip on " + RectText(clip) + ", not on the whole window " +
                       RectText(bounds));
    ClipRect(&bounds);
  }
  SetPort(current);
  return problems;
}

void DrawModuleItem(DialogRef dialog, int16_t item) {
  // The toolbox passes only the dialog and the item, so the host is found through Host::living().
  // Without a host or a draw procedure nothing is drawn.
  Host* host = Host::living();
  if (host == nullptr) return;
  const ItemDrawProc proc = host->dialogs().ledger().drawProc(dialog, item);
  if (proc == nullptr) return;
  const std::string who = "the draw procedure of item " + std::to_string(item) + " of " +
                          host->dialogs().ledger().name(dialog);
  GrafPtr port;
  GetPort(&port);
  RGBColor color;
  GetForeColor(&color);
  const int32_t themeStates = LiveThemeDrawingStateCount();

  proc(dialog, item);

  GrafPtr after;
  GetPort(&after);
  // The port must be right before the checks below, because GetForeColor and RGBForeColor work on
  // the current one.
  if (after != port) {
    host->checks().breach(BreachKind::PortSwitched,
                          who + " left another port current than the one it was called with.");
    SetPort(port);
  }
  for (const std::string& problem : RestoreDrawingState(port)) {
    host->checks().breach(BreachKind::DrawingStateChanged,
                          who + " left the port with " + problem + ".");
  }
  RGBColor colorAfter;
  GetForeColor(&colorAfter);
  if (!(colorAfter == color)) {
    host->checks().breach(BreachKind::ForeColourChanged,
                          who + " left the text colour at " + ColorText(colorAfter) +
                              " instead of restoring " + ColorText(color) + ".");
    RGBForeColor(&color);
  }
  // A net count: 2 states before and 3 after means one was left. Disposing of more than were saved
  // gives a negative number and is not reported.
  if (const int32_t left = LiveThemeDrawingStateCount() - themeStates; left > 0) {
    host->checks().breach(
        BreachKind::ThemeStateLeft,
        who + " left " + std::to_string(left) + " " +
            std::string(left == 1 ? "saved theme drawing state" : "saved theme drawing states") +
            " undisposed.");
  }
}

}  // namespace hostkit
