// What the user items of the dialogs draw. Each function registers small procedures that call
// these with the view of its own settings record.
#pragma once

#include "abi/types.h"
#include "framework/settings_view.h"

// The settings record whose handle the dialog's window holds as its reference constant.
using SettingsViewer = SettingsView (*)(Handle settings);

// The label text that the settings dialog prepared, centred in the small font.
void LabelItemProc(SettingsViewer viewer, DialogRef dialog, int16_t item);

// The explanation in the function's string list, in the port's font.
void StringItemProc(SettingsViewer viewer, DialogRef dialog, int16_t item);

// The rate label of the window popup's current choice, in the small font; the rectangle is
// erased first when erase is set.
void RateItemProc(SettingsViewer viewer, bool erase, DialogRef dialog, int16_t item);

// The text of the custom window-length dialog's hidden note, wrapped in the box.
void NoteItemProc(DialogRef dialog, int16_t item);
