/*
 * Draws the user items of the dialogs. The procedures that need settings reach them through the
 * handle in the window's reference constant, which must be set before the first drawing. Those
 * that switch to the small font put the system font back before they return.
 */
#include "dialogs/item_procs.h"

#include "abi/window_choices.h"
#include "dialogs/shared_items.h"
#include "dialogs/theme_text.h"
#include "framework/host_services.h"
#include "toolbox/dialogs.h"
#include "toolbox/quickdraw.h"
#include "toolbox/textedit.h"
#include "toolbox/windows.h"
#include "util/labels.h"

namespace {

constexpr int16_t kApplicationFont = 1;
constexpr int16_t kSmallSize = 9;
constexpr int16_t kSystemFont = 0;
constexpr int16_t kStandardSize = 0;
constexpr int16_t kJustifyDefault = 0;
constexpr int16_t kJustifyCentre = 1;
// The explanation of the output kinds in the function's string list.
constexpr int16_t kExplanationString = 5;

constexpr int16_t kWindowPopup = shared_items::settings::kWindowPopup;
constexpr int16_t kNoteText = shared_items::window_length::kNote;

SettingsView ViewOfWindow(SettingsViewer viewer, DialogRef dialog) {
  return viewer(reinterpret_cast<Handle>(GetWRefCon(GetDialogWindow(dialog))));
}

void UseSmallFont() {
  TextFont(kApplicationFont);
  TextSize(kSmallSize);
}

void UseSystemFont() {
  TextFont(kSystemFont);
  TextSize(kStandardSize);
}

}  // namespace

void LabelItemProc(SettingsViewer viewer, DialogRef dialog, int16_t item) {
  const SettingsView s = ViewOfWindow(viewer, dialog);
  const ThemeTextScope theme(dialog);
  UseSmallFont();
  const Rect box = HostGetItemRect(dialog, item);
  // dialogLabel points at a string local to RunSettingsDialog, so this may draw only while that
  // call runs.
  HostDrawText(*s.dialogLabel, &box, kJustifyCentre);
  UseSystemFont();
}

void StringItemProc(SettingsViewer viewer, DialogRef dialog, int16_t item) {
  const SettingsView s = ViewOfWindow(viewer, dialog);
  const ThemeTextScope theme(dialog);
  Str255 text;
  HostGetIndString(s.stringList, kExplanationString, text);
  const Rect box = HostGetItemRect(dialog, item);
  HostDrawText(text, &box, kJustifyDefault);
}

void RateItemProc(SettingsViewer viewer, bool erase, DialogRef dialog, int16_t item) {
  const SettingsView s = ViewOfWindow(viewer, dialog);
  const ThemeTextScope theme(dialog);
  const Rect box = HostGetItemRect(dialog, item);
  if (erase) EraseRect(&box);
  UseSmallFont();
  ClipRect(&box);
  // The choice comes from the popup, not the record, because the record does not follow the popup
  // while the dialog is open.
  const int16_t choice = HostGetItemValue(dialog, kWindowPopup);
  // Presets count from 1 and the table from 0, so choice 3 reads entry 2. Any other choice takes
  // the length held in dialogSeconds.
  const double seconds =
      IsPresetChoice(choice) ? kWindowChoiceSeconds[choice - 1] : s.dialogSeconds;
  HostDrawText(RateLabel(seconds), &box, kJustifyDefault);
  UseSystemFont();
  // Widens the clip again; left at the box, it would cut off whatever is drawn next in this port.
  ClipToWindow(GetDialogWindow(dialog));
}

void NoteItemProc(DialogRef dialog, int16_t item) {
  const ThemeTextScope theme(dialog);
  UseSmallFont();
  // The text is read from the note item but drawn in the rectangle of the item being drawn, which
  // may be another one.
  const Str255 text = HostGetItemText(dialog, kNoteText);
  const Rect box = HostGetItemRect(dialog, item);
  // Byte 0 of the string is its length and the characters start at byte 1.
  TETextBox(text.bytes + 1, text.bytes[0], &box, kJustifyDefault);
  UseSystemFont();
}
