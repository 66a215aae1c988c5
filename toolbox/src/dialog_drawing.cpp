// DrawDialog: the window frame, the content's background and every shown item, on the dialog
// port's canvas.
#include "dialog_record.h"
#include "port_record.h"
#include "text_layout.h"
#include "theme_colors.h"
#include "toolbox/menus.h"
#include "toolbox/text.h"
#include "toolbox/windows.h"
#include "window_record.h"

namespace {

ControlKind ControlKindOf(DialogItemKind kind) {
  switch (kind) {
    case DialogItemKind::kCheckBox:
      return ControlKind::kCheckBox;
    case DialogItemKind::kRadioButton:
      return ControlKind::kRadioButton;
    case DialogItemKind::kPopup:
      return ControlKind::kPopup;
    case DialogItemKind::kEditText:
      return ControlKind::kEditText;
    default:
      return ControlKind::kPushButton;
  }
}

ControlLook LookOf(DialogRef dialog, int16_t number, const OpaqueDialog& owner, bool active) {
  const DialogItemRecord& item = owner.items[size_t(number) - 1];
  Str255 shown;
  GetDialogItemShownText(dialog, number, shown);
  const bool focused = item.kind == DialogItemKind::kEditText && owner.focusItem == number;
  return {ControlKindOf(item.kind),
          item.rect,
          Str255Bytes(shown),
          item.label,
          item.labelWidth,
          item.value != 0 && item.kind != DialogItemKind::kPopup,
          item.enabled,
          active,
          item.kind == DialogItemKind::kButton && owner.defaultItem == number,
          focused,
          focused ? owner.selectionStart : int16_t(0),
          focused ? owner.selectionEnd : int16_t(0)};
}

// Draws one item of a live dialog, with the dialog's port current (a draw procedure of an
// earlier item may have left another port current).
void DrawItem(DialogRef dialog, int16_t number) {
  const OpaqueDialog& owner = *FindDialog(dialog);
  const DialogItemRecord& item = owner.items[size_t(number) - 1];
  if (!item.shown) return;
  SetPort(GetWindowPort(owner.window));
  OpaquePort& port = CurrentPort();
  const bool active = IsWindowHilited(owner.window);
  switch (item.kind) {
    case DialogItemKind::kUser:
      if (item.proc) item.proc(dialog, number);
      break;
    case DialogItemKind::kStaticText: {
      Str255 shown;
      GetDialogItemShownText(dialog, number, shown);
      DrawWrappedText(*port.canvas, Str255Bytes(shown), item.rect, teFlushDefault,
                      {0, 0, DialogTextColor(active, port)});
      break;
    }
    default:
      port.canvas->DrawControl(LookOf(dialog, number, owner, active));
      break;
  }
}

// Runs draw with the dialog's port current, then makes the port that was current so again.
template <typename Draw>
void InDialogPort(DialogRef dialog, Draw&& draw) {
  const OpaqueDialog* found = FindDialog(dialog);
  if (!found) return;
  GrafPtr saved;
  GetPort(&saved);
  SetPort(GetWindowPort(found->window));
  draw(*found);
  SetPort(saved);
}

}  // namespace

void DrawDialog(DialogRef dialog) {
  InDialogPort(dialog, [dialog](const OpaqueDialog& owner) {
    const OpaqueWindow& window = *FindWindow(owner.window);
    OpaquePort& port = CurrentPort();
    port.canvas->DrawWindowFrame(
        {port.bounds, window.title, KindHasTitleBar(window.procID), window.hilited});
    port.canvas->EraseRect(port.bounds);
    const int16_t count = CountDITL(dialog);
    // A draw procedure may dispose of the dialog; drawing stops there.
    for (int16_t number = 1; number <= count && FindDialog(dialog); ++number) {
      DrawItem(dialog, number);
    }
  });
}

void DrawDialogItem(DialogRef dialog, int16_t item) {
  if (item < 1 || item > CountDITL(dialog)) return;
  InDialogPort(dialog, [dialog, item](const OpaqueDialog&) { DrawItem(dialog, item); });
}
