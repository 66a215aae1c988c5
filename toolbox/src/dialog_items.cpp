// The items of a dialog: kinds, rectangles, texts, values, states and draw procedures.
#include <algorithm>

#include "dialog_record.h"
#include "toolbox/menus.h"
#include "toolbox/quickdraw.h"
#include "toolbox/text.h"

// Reads and changes the items of live dialogs, addressed by dialog and by item number counted from
// 1. The calls look their target up through FindItem or FindDialog first, so with a dead dialog or
// a number out of range getters give a neutral result and setters do nothing. A popup's value is
// pinned to its menu's current count both when written and when read, because the menu can change
// in between. Focus and selection belong to the dialog rather than to an item, so a change of text
// has to keep them in step. Setters alter the record alone; nothing is redrawn here.
int16_t PinnedPopupValue(const DialogItemRecord& item, int16_t value) {
  const int16_t count = CountMenuItems(item.menu);
  return count == 0 ? 0 : std::clamp<int16_t>(value, 1, count);
}

int16_t CountDITL(DialogRef dialog) {
  const OpaqueDialog* found = FindDialog(dialog);
  return found ? int16_t(found->items.size()) : 0;
}

// A missing item reads as kUser, so the result alone does not tell it from a real user item.
DialogItemKind GetDialogItemKind(DialogRef dialog, int16_t item) {
  const DialogItemRecord* found = FindItem(dialog, item);
  return found ? found->kind : DialogItemKind::kUser;
}

Rect* GetDialogItemRect(DialogRef dialog, int16_t item, Rect* rect) {
  if (!rect) return rect;
  const DialogItemRecord* found = FindItem(dialog, item);
  *rect = found ? found->rect : Rect{};
  return rect;
}

int16_t FindDialogItemAt(DialogRef dialog, Point point) {
  const OpaqueDialog* found = FindDialog(dialog);
  if (!found) return 0;
  for (size_t i = 0; i < found->items.size(); ++i) {
    // The first match wins, so where rectangles overlap the lowest item number is returned. Hidden
    // items are passed over, but disabled ones are still found.
    if (found->items[i].shown && PtInRect(point, &found->items[i].rect)) return int16_t(i + 1);
  }
  return 0;
}

void GetDialogItemText(DialogRef dialog, int16_t item, Str255& text) {
  const DialogItemRecord* found = FindItem(dialog, item);
  text = MakeStr255(found ? found->text : "");
}

void SetDialogItemText(DialogRef dialog, int16_t item, const Str255& text) {
  DialogItemRecord* found = FindItem(dialog, item);
  // User items take no text; the other kinds do, popups included.
  if (!found || found->kind == DialogItemKind::kUser) return;
  found->text = Str255Bytes(text);
  OpaqueDialog& owner = *FindDialog(dialog);
  // Old offsets could lie past the end of the new text, so the selection collapses to its end:
  // after "abc" is set in the focused item, both offsets are 3.
  if (owner.focusItem == item) {
    owner.selectionStart = owner.selectionEnd = int16_t(found->text.size());
  }
}

// Gives what the user sees, where GetDialogItemText gives the stored text: static texts have their
// parameters expanded, and popups fall back on their menu.
void GetDialogItemShownText(DialogRef dialog, int16_t item, Str255& text) {
  const DialogItemRecord* found = FindItem(dialog, item);
  text = MakeStr255(found ? found->text : "");
  if (!found) return;
  if (found->kind == DialogItemKind::kStaticText) {
    // The expansion writes into text, so its input has to be a separate copy.
    const Str255 written = text;
    ExpandParamText(written, text);
  } else if (found->kind == DialogItemKind::kPopup && found->text.empty()) {
    // A popup with a text of its own shows that one; otherwise the text of the chosen menu item
    // stands in.
    GetMenuItemText(found->menu, PinnedPopupValue(*found, found->value), text);
  }
}

int16_t GetDialogItemValue(DialogRef dialog, int16_t item) {
  const DialogItemRecord* found = FindItem(dialog, item);
  if (!found) return 0;
  return found->kind == DialogItemKind::kPopup ? PinnedPopupValue(*found, found->value)
                                               : found->value;
}

void SetDialogItemValue(DialogRef dialog, int16_t item, int16_t value) {
  DialogItemRecord* found = FindItem(dialog, item);
  if (!found) return;
  switch (found->kind) {
    case DialogItemKind::kCheckBox:
    case DialogItemKind::kRadioButton:
      // Other numbers snap to the nearer end: 5 is stored as 1 and -3 as 0.
      found->value = std::clamp<int16_t>(value, 0, 1);
      break;
    case DialogItemKind::kPopup:
      found->value = PinnedPopupValue(*found, value);
      break;
    // Buttons, texts and user items have no settable value, so the call leaves them as they are.
    default:
      break;
  }
}

MenuRef GetDialogItemMenu(DialogRef dialog, int16_t item) {
  const DialogItemRecord* found = FindItem(dialog, item);
  return found ? found->menu : nullptr;
}

void EnableDialogItem(DialogRef dialog, int16_t item) {
  if (DialogItemRecord* found = FindItem(dialog, item)) found->enabled = true;
}

void DisableDialogItem(DialogRef dialog, int16_t item) {
  if (DialogItemRecord* found = FindItem(dialog, item)) found->enabled = false;
}

bool IsDialogItemEnabled(DialogRef dialog, int16_t item) {
  const DialogItemRecord* found = FindItem(dialog, item);
  return found && found->enabled;
}

void ShowDialogItem(DialogRef dialog, int16_t item) {
  if (DialogItemRecord* found = FindItem(dialog, item)) found->shown = true;
}

void HideDialogItem(DialogRef dialog, int16_t item) {
  if (DialogItemRecord* found = FindItem(dialog, item)) found->shown = false;
}

bool IsDialogItemShown(DialogRef dialog, int16_t item) {
  const DialogItemRecord* found = FindItem(dialog, item);
  return found && found->shown;
}

void SetDialogItemDrawProc(DialogRef dialog, int16_t item, UserItemProcPtr proc) {
  DialogItemRecord* found = FindItem(dialog, item);
  // Other kinds keep their null procedure. Passing null for a user item takes its procedure away.
  if (found && found->kind == DialogItemKind::kUser) found->proc = proc;
}

UserItemProcPtr GetDialogItemDrawProc(DialogRef dialog, int16_t item) {
  const DialogItemRecord* found = FindItem(dialog, item);
  return found ? found->proc : nullptr;
}

void SelectDialogItemText(DialogRef dialog, int16_t item, int16_t start, int16_t end) {
  DialogItemRecord* found = FindItem(dialog, item);
  // Only edit texts can take the focus; for another kind the present focus and selection stay.
  if (!found || found->kind != DialogItemKind::kEditText) return;
  const int16_t length = int16_t(found->text.size());
  OpaqueDialog& owner = *FindDialog(dialog);
  owner.focusItem = item;
  owner.selectionStart = std::clamp<int16_t>(start, 0, length);
  // The end is clamped against the start just stored, so the two never cross. In a text of 5
  // bytes, 4 and 2 become 4 and 4, while 0 and 32767 select everything.
  owner.selectionEnd = std::clamp<int16_t>(end, owner.selectionStart, length);
}

int16_t GetDialogKeyboardFocusItem(DialogRef dialog) {
  const OpaqueDialog* found = FindDialog(dialog);
  return found ? found->focusItem : 0;
}

void GetDialogTextSelection(DialogRef dialog, int16_t* start, int16_t* end) {
  const OpaqueDialog* found = FindDialog(dialog);
  // Either pointer may be null when the caller wants just one end.
  if (start) *start = found ? found->selectionStart : 0;
  if (end) *end = found ? found->selectionEnd : 0;
}
