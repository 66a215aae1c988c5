/*
 * Decides whether a dialog service may go on with the dialog and item number the module gave it,
 * and records a breach that says why when it may not. The item check runs the dialog check first,
 * since counting the items or asking for an item's kind needs a live dialog. The host's ledger
 * supplies the dialog's state and name, and the toolbox supplies the item count and kind. A false
 * answer leaves the caller nothing to report, as the breach is already recorded.
 */
#include "services/dialog_access.h"

#include <algorithm>
#include <string>

namespace hostkit::services {

namespace {

// The article is part of each phrase because the text goes straight into a breach sentence, as in
// "which is a popup, not a check box".
const char* KindName(DialogItemKind kind) {
  switch (kind) {
    case DialogItemKind::kUser:
      return "a user item";
    case DialogItemKind::kButton:
      return "a push button";
    case DialogItemKind::kCheckBox:
      return "a check box";
    case DialogItemKind::kRadioButton:
      return "a radio button";
    case DialogItemKind::kPopup:
      return "a popup";
    case DialogItemKind::kStaticText:
      return "a static text";
    case DialogItemKind::kEditText:
      return "an edit text";
  }
  // Reached for a kind value that none of the cases lists.
  return "an item";
}

}  // namespace

bool UsableDialog(const ServiceCall& call, DialogRef dialog) {
  const DialogLedger& ledger = call.host().dialogs().ledger();
  switch (ledger.status(dialog)) {
    case DialogLedger::Status::Live:
      return true;
    case DialogLedger::Status::Disposed:
      call.breach(BreachKind::DialogDisposedUsed,
                  "was given " + ledger.name(dialog) + ", which the module has disposed of.");
      return false;
    case DialogLedger::Status::Unknown:
      break;
  }
  // With a live dialog about, the reference itself is wrong; with none, the module called before
  // loading a dialog or after its last one went, so the sentence differs.
  call.breach(BreachKind::UnknownDialog, ledger.anyLive()
                                             ? "was given a dialog that the host did not give out."
                                             : "was called with no dialog loaded.");
  return false;
}

bool UsableItem(const ServiceCall& call, DialogRef dialog, int32_t item, int16_t& number,
                std::initializer_list<DialogItemKind> kinds) {
  // Narrowed before the dialog is checked, so number is set even when the answer is false and a
  // bad width is reported whatever the dialog.
  number = call.narrow("item", item);
  if (!UsableDialog(call, dialog)) return false;
  const std::string name = call.host().dialogs().ledger().name(dialog);
  const int16_t count = CountDITL(dialog);
  // Items count from 1: of 5 items, 1 and 5 pass while 0 and 6 are breaches.
  if (number < 1 || number > count) {
    call.breach(BreachKind::ItemOutOfRange, "was given item " + std::to_string(number) + " of " +
                                                name + ", which has " + std::to_string(count) +
                                                " items.");
    return false;
  }
  const DialogItemKind kind = GetDialogItemKind(dialog, number);
  if (kinds.size() == 0 || std::find(kinds.begin(), kinds.end(), kind) != kinds.end()) return true;
  std::string wanted;
  // Two kinds join as "a radio button or a check box", in the caller's order.
  for (DialogItemKind each : kinds) {
    wanted += (wanted.empty() ? "" : " or ") + std::string(KindName(each));
  }
  call.breach(BreachKind::ItemWrongKind, "was given item " + std::to_string(number) + " of " +
                                             name + ", which is " + KindName(kind) + ", not " +
                                             wanted + ".");
  return false;
}

}  // namespace hostkit::services
