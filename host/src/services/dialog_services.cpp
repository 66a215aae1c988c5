// Dialog services: loading a dialog of the module's resource file, showing and hiding it, its
// modal loop, the questions put to the user and the registration of dialogs.
#include "services/dialog_access.h"
#include "services/service_call.h"
#include "services/services.h"
#include "toolbox/text.h"
#include "toolbox/windows.h"

namespace hostkit::services {

DialogRef HostLoadDialog(int32_t resourceID) {
  ServiceCall call(kHostLoadDialog);
  if (!call) return nullptr;
  const int16_t id = call.narrow("resourceID", resourceID);
  // A dialog refused by the knob gives null without a note, before the toolbox is asked for it.
  if (call.host().knobs().refusedDialogs.count(id)) return nullptr;
  std::string error;
  const DialogRef dialog = GetNewDialog(id, &error);
  if (dialog == nullptr) {
    // A failed load is noted with the toolbox's error and is not a breach; the module learns of it
    // from the null.
    call.host().dialogs().note("HostLoadDialog could not load dialog " + std::to_string(id) + ": " +
                               error + ".");
    return nullptr;
  }
  // From here the ledger knows the reference. Without this entry UsableDialog would refuse the
  // dialog in the services that follow.
  call.host().dialogs().ledger().gave(dialog, id);
  return dialog;
}

void HostModalDialog(ModalFilterUPP filter, int16_t* itemHit) {
  ServiceCall call(kHostModalDialog);
  if (!call) return;
  // Checked before the modal loop starts, because its result would have nowhere to go.
  if (itemHit == nullptr) {
    call.breach(BreachKind::ItemHitPlaceMissing, "was given no place for the item hit.");
    return;
  }
  *itemHit = call.host().dialogs().modal(call.checks(), filter);
}

void HostShowDialog(DialogRef dialog) {
  ServiceCall call(kHostShowDialog);
  if (!call || !UsableDialog(call, dialog)) return;
  DialogRunner& runner = call.host().dialogs();
  // The ledger's show both tests and marks: it answers false for a dialog that is shown already,
  // so the runner hears of a showing just once until the dialog is hidden.
  if (!runner.ledger().show(dialog)) {
    call.breach(BreachKind::DialogShownTwice,
                "was given " + runner.ledger().name(dialog) + ", which is shown already.");
    return;
  }
  runner.shown(dialog);
}

void HostHideDialog(DialogRef dialog) {
  ServiceCall call(kHostHideDialog);
  if (!call || !UsableDialog(call, dialog)) return;
  DialogRunner& runner = call.host().dialogs();
  if (!runner.ledger().isShown(dialog)) {
    call.breach(BreachKind::DialogNotShown,
                "was given " + runner.ledger().name(dialog) + ", which is not shown.");
    return;
  }
  // The runner is told first, while the ledger still has the dialog as shown; the ledger's mark is
  // cleared afterwards.
  runner.hiding(dialog);
  runner.ledger().hide(dialog);
}

int32_t HostAskUser(const Str255* message) {
  ServiceCall call(kHostAskUser);
  if (!call) return 0;
  // A null message still asks the question, with empty text. Otherwise the MacRoman bytes become
  // UTF-8 before they reach the runner.
  return call.host().dialogs().ask(message ? MacRomanToUtf8(Str255Bytes(*message)) : "");
}

void HostRegisterDialog(WindowRef window, const Str255* name, OSType type, int32_t resourceID,
                        int32_t second, int32_t value) {
  ServiceCall call(kHostRegisterDialog);
  if (!call) return;
  // Both numbers are narrowed ahead of the window check, so one out of range is reported even when
  // the window is then refused.
  const int16_t id = call.narrow("resourceID", resourceID);
  const int16_t secondValue = call.narrow("second", second);
  DialogRunner& runner = call.host().dialogs();
  // The ledger knows dialogs, not windows, so the window is turned into its dialog first. A
  // disposed dialog fails here just as an unknown one does, with the same breach.
  if (runner.ledger().status(GetDialogFromWindow(window)) != DialogLedger::Status::Live) {
    call.breach(BreachKind::UnknownDialogWindow,
                "was given a window that is not the window of a dialog the host gave out.");
    return;
  }
  runner.registered(
      {window, name ? MacRomanToUtf8(Str255Bytes(*name)) : "", type, id, secondValue, value});
}

}  // namespace hostkit::services
