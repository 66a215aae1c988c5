/*
 * Records the state of a dialog at one moment: its title, focus, items and the operations that
 * draw it. TakeSnapshot reads the items by number, then lends the window's port a recording canvas
 * and has the dialog drawn on it. textsIn later searches that recording for the texts drawn within
 * an item.
 */
#include "hostkit/dialog_snapshot.h"

#include <memory>

#include "toolbox/menus.h"
#include "toolbox/quickdraw.h"
#include "toolbox/text.h"
#include "toolbox/windows.h"

namespace hostkit {

namespace {

std::string Utf8(const Str255& text) {
  return MacRomanToUtf8(Str255Bytes(text));
}

// Edges may touch, but a rectangle that sticks out on one side is not inside.
bool Inside(const Rect& inner, const Rect& outer) {
  return inner.top >= outer.top && inner.left >= outer.left && inner.bottom <= outer.bottom &&
         inner.right <= outer.right;
}

// A canvas that a port draws on for a while; its own comes back even when a draw procedure
// throws.
class CanvasLent {
 public:
  CanvasLent(CGrafPtr port, std::shared_ptr<Canvas> canvas)
      : port_(port), own_(SetPortCanvas(port, std::move(canvas))) {}
  ~CanvasLent() { SetPortCanvas(port_, std::move(own_)); }
  // A copy would set the port's canvas a second time on its destruction.
  CanvasLent(const CanvasLent&) = delete;
  CanvasLent& operator=(const CanvasLent&) = delete;

 private:
  CGrafPtr port_;
  std::shared_ptr<Canvas> own_;
};

ItemSnapshot SnapshotOf(DialogRef dialog, int16_t number) {
  ItemSnapshot item;
  item.kind = GetDialogItemKind(dialog, number);
  GetDialogItemRect(dialog, number, &item.rect);
  Str255 text;
  GetDialogItemShownText(dialog, number, text);
  item.text = Utf8(text);
  item.value = GetDialogItemValue(dialog, number);
  item.enabled = IsDialogItemEnabled(dialog, number);
  item.shown = IsDialogItemShown(dialog, number);
  // An item without a menu keeps both lists empty. Otherwise they run in parallel: index 0 of each
  // describes menu entry 1.
  if (MenuRef menu = GetDialogItemMenu(dialog, number)) {
    for (int16_t entry = 1; entry <= CountMenuItems(menu); ++entry) {
      GetMenuItemText(menu, entry, text);
      item.entries.push_back(Utf8(text));
      item.checked.push_back(IsMenuItemChecked(menu, entry));
    }
  }
  return item;
}

}  // namespace

// A text that lies partly outside the item's rectangle is left out.
std::vector<TextOperation> DialogSnapshot::textsIn(int16_t number) const {
  std::vector<TextOperation> found;
  const Rect& box = item(number).rect;
  for (const CanvasOperation& operation : drawing) {
    const auto* text = std::get_if<TextOperation>(&operation);
    if (text && Inside(text->box, box)) found.push_back(*text);
  }
  return found;
}

DialogSnapshot TakeSnapshot(DialogRef dialog, int16_t dialogID, const std::string& moment) {
  DialogSnapshot snapshot;
  snapshot.dialogID = dialogID;
  snapshot.moment = moment;
  const WindowRef window = GetDialogWindow(dialog);
  Str255 title;
  GetWTitle(window, title);
  snapshot.title = Utf8(title);
  snapshot.active = IsWindowHilited(window);
  snapshot.focus = GetDialogKeyboardFocusItem(dialog);
  for (int16_t number = 1; number <= CountDITL(dialog); ++number) {
    snapshot.items.push_back(SnapshotOf(dialog, number));
  }
  auto recording = std::make_shared<RecordingCanvas>();
  {
    // The inner block ends the loan before the recording is read. The recording itself survives,
    // because this function holds a share of it.
    const CanvasLent lent(GetWindowPort(window), recording);
    DrawDialog(dialog);
  }
  snapshot.drawing.assign(recording->operations().begin(), recording->operations().end());
  return snapshot;
}

}  // namespace hostkit
