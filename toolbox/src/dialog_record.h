// What a dialog holds: its window and its items.
#pragma once

#include <string>
#include <vector>

#include "toolbox/dialogs.h"

struct DialogItemRecord {
  DialogItemKind kind = DialogItemKind::kUser;
  Rect rect{};
  bool enabled = true;
  bool shown = true;
  std::string text;        // MacRoman
  std::string label;       // a popup's label, left of its box
  int16_t labelWidth = 0;  //
  int16_t value = 0;
  MenuRef menu = nullptr;  // a popup's, owned by the dialog
  UserItemProcPtr proc = nullptr;
};

struct OpaqueDialog {
  WindowRef window = nullptr;
  std::vector<DialogItemRecord> items;
  int16_t defaultItem = 0;
  int16_t focusItem = 0;
  int16_t selectionStart = 0;
  int16_t selectionEnd = 0;
};

// The live dialog, or null.
OpaqueDialog* FindDialog(DialogRef dialog);
// Item (from 1) of a live dialog, or null.
DialogItemRecord* FindItem(DialogRef dialog, int16_t item);
// A popup's value kept within what its menu holds now: 0 for an empty menu, else 1 to its count.
int16_t PinnedPopupValue(const DialogItemRecord& item, int16_t value);
