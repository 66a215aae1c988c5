/*
 * Runs a modal dialog in which a length in seconds is typed, and writes it to the settings only on
 * OK. Until then the value lives in the local edited, which is refreshed from the text field,
 * while the rate label follows changes of that field. LoadedDialog owns the dialog from loading
 * onwards, so an exception during the loop still disposes of it.
 */
#include "dialogs/window_dialog.h"

#include "abi/host_values.h"
#include "abi/window_choices.h"
#include "dialogs/dialog_disposal.h"
#include "dialogs/item_procs.h"
#include "dialogs/resource_scope.h"
#include "dialogs/shared_items.h"
#include "framework/host_services.h"
#include "toolbox/dialogs.h"
#include "toolbox/sound.h"
#include "util/labels.h"
#include "util/pstring.h"
#include "util/resources.h"

namespace {

using namespace shared_items::window_length;

constexpr int16_t kLengthDigits = 5;
constexpr uint8_t kFormatFlag = 1;

// Holds the dialog for the run; a service that throws leaves it to be disposed of here, with
// a toolbox call, since no service may be called while the failure travels back.
struct LoadedDialog {
  explicit LoadedDialog(DialogRef d) : dialog(d) {}
  ~LoadedDialog() { DisposeDialogAndClear(dialog); }
  LoadedDialog(const LoadedDialog&) = delete;
  LoadedDialog& operator=(const LoadedDialog&) = delete;
  DialogRef dialog;
};

Str255 LengthText(double seconds) {
  return HostNumberToString(seconds, kLengthDigits, kFormatFlag);
}

}  // namespace

bool RunWindowDialog(const TessaryExtensionBase& extension, int16_t dialogID,
                     const SettingsView& s) {
  ResourceScope resources(extension);
  resources.Begin();
  LoadedDialog loaded(extension.LoadExtensionDialog(dialogID));
  resources.End();
  // A reference and not a copy, so that the disposal at the end acts on the same member that the
  // destructor looks at.
  DialogRef& dialog = loaded.dialog;
  if (dialog == nullptr) return false;

  HostSetItemDrawProc(dialog, kNoteBox, NoteItemProc);
  HostShowItem(dialog, kNote, false);
  double edited = s.dialogSeconds;
  HostSetItemText(dialog, kLengthField, LengthText(edited));
  HostSetItemText(dialog, kLengthRate, RateLabel(edited));
  SelectDialogItemText(dialog, kLengthField, 0, 32767);
  HostShowDialog(dialog);

  const auto filter = reinterpret_cast<ModalFilterUPP>(HostGetValue(kValueWindowDialogFilter));
  int16_t hit = 0;
  do {
    // Reset on each pass, so that a call that stores no item cannot repeat the previous hit.
    hit = 0;
    HostModalDialog(filter, &hit);
    if (hit == kOK) {
      const double typed = HostStringToNumber(HostGetItemText(dialog, kLengthField));
      // OK reads the text again and forces it into the range without a beep, so the limits hold
      // even when the field branch never ran.
      edited = ClampDouble(typed, kMinCustomSeconds, kMaxCustomSeconds);
    } else if (hit == kLengthField) {
      const double typed = HostStringToNumber(HostGetItemText(dialog, kLengthField));
      // Only a positive number below the minimum is replaced with a beep; zero and negative
      // numbers go to HostGetItemNumber with both limits.
      if (typed > 0 && typed < kMinCustomSeconds) {
        HostSetItemText(dialog, kLengthField, LengthText(kMinCustomSeconds));
        SysBeep(1);
        edited = kMinCustomSeconds;
      } else {
        edited = HostGetItemNumber(dialog, kLengthField, kMinCustomSeconds, kMaxCustomSeconds);
      }
      HostSetItemText(dialog, kLengthRate, RateLabel(edited));
    }
  } while (hit != kOK && hit != kCancel);

  if (hit == kOK) s.dialogSeconds = edited;
  HostHideDialog(dialog);
  DisposeDialogAndClear(dialog);
  return hit == kOK;
}
