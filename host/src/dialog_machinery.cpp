/*
 * Plays the part of the platform's modal dialog loop for a single event: it changes the dialog's
 * texts, popup values, focus or drawing and answers with the item hit, 0 when there is none.
 * Clicks and keys work on the dialog's own state, so nothing is kept here between events.
 */
#include "dialog_machinery.h"

#include <string>

#include "hostkit/dialog_script.h"
#include "toolbox/dialogs.h"
#include "toolbox/menus.h"
#include "toolbox/quickdraw.h"
#include "toolbox/text.h"

namespace hostkit {

namespace {

constexpr int16_t kWholeText = 32767;

std::string TextOf(DialogRef dialog, int16_t item) {
  Str255 text;
  GetDialogItemText(dialog, item, text);
  return Str255Bytes(text);
}

bool Usable(DialogRef dialog, int16_t item) {
  return IsDialogItemEnabled(dialog, item) && IsDialogItemShown(dialog, item);
}

MachineryAnswer Click(DialogRef dialog, const EventRecord& event, const EventIntent& intent) {
  Point local = event.where;
  GlobalToLocal(&local);
  const int16_t item = FindDialogItemAt(dialog, local);
  if (item == 0 || !IsDialogItemEnabled(dialog, item)) return {};
  switch (GetDialogItemKind(dialog, item)) {
    case DialogItemKind::kEditText: {
      const int16_t end = int16_t(TextOf(dialog, item).size());
      // Starting at the text's length leaves an empty selection at the end, so typed keys are
      // appended; starting at 0 makes the first key replace the whole text.
      SelectDialogItemText(dialog, item, intent.selectWholeText ? 0 : end, kWholeText);
      return {item, false};
    }
    case DialogItemKind::kPopup: {
      const MenuRef menu = GetDialogItemMenu(dialog, item);
      const int16_t entry = intent.popupEntry;
      // Item 0 asks about the menu as a whole, so a disabled menu refuses all its entries. A
      // refused choice still counts as a tracked popup, but hits no item.
      const bool chosen = entry >= 1 && entry <= CountMenuItems(menu) &&
                          IsMenuItemEnabled(menu, 0) && IsMenuItemEnabled(menu, entry);
      if (!chosen) return {0, true};
      SetDialogItemValue(dialog, item, entry);
      return {item, true};
    }
    default:
      return {item, false};
  }
}

// The next edit text after the focused one, round the list, that can take the focus.
int16_t NextEditText(DialogRef dialog, int16_t focus) {
  const int16_t count = CountDITL(dialog);
  for (int16_t step = 1; step <= count; ++step) {
    // Item numbers start at 1, hence the shift by one around the remainder. With 5 items and focus
    // 3 the order is 4, 5, 1, 2, 3, so the focused item itself is tried last.
    const int16_t item = int16_t((focus - 1 + step) % count + 1);
    if (GetDialogItemKind(dialog, item) == DialogItemKind::kEditText && Usable(dialog, item)) {
      return item;
    }
  }
  return focus;
}

MachineryAnswer Key(DialogRef dialog, const EventRecord& event) {
  const int16_t focus = GetDialogKeyboardFocusItem(dialog);
  if (focus == 0 || !Usable(dialog, focus)) return {};
  const uint8_t key = uint8_t(event.message & 0xFF);
  if (key == kTabKey) {
    SelectDialogItemText(dialog, NextEditText(dialog, focus), 0, kWholeText);
    return {};
  }
  if (key != kBackspaceKey && key < 0x20) return {};
  std::string text = TextOf(dialog, focus);
  int16_t start = 0;
  int16_t end = 0;
  GetDialogTextSelection(dialog, &start, &end);
  if (key == kBackspaceKey) {
    // With no selection, backspace takes the character before the caret; at position 0 it erases
    // nothing, yet the item is still reported as hit.
    if (start == end && start > 0) --start;
    text.erase(size_t(start), size_t(end - start));
  } else {
    // A Str255 holds 255 bytes, counted after the selection is replaced: a full text with 2 bytes
    // selected still takes a key.
    if (text.size() - size_t(end - start) >= 255) return {focus, false};
    text.replace(size_t(start), size_t(end - start), 1, char(key));
    ++start;
  }
  SetDialogItemText(dialog, focus, MakeStr255(text));
  // Typing x over the middle of "abcd" (1 to 3) gives "axd" with the caret at 2.
  SelectDialogItemText(dialog, focus, start, start);
  return {focus, false};
}

}  // namespace

MachineryAnswer HandleUnfilteredEvent(DialogRef dialog, const EventRecord& event,
                                      const EventIntent& intent) {
  switch (event.what) {
    case mouseDown:
      return Click(dialog, event, intent);
    case keyDown:
      return Key(dialog, event);
    case updateEvt:
      DrawDialog(dialog);
      return {};
    default:
      return {};
  }
}

}  // namespace hostkit
