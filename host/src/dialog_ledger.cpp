/*
 * Keeps track of the dialogs the host gave the module during a call and of the order in which
 * dialogs are shown. shown_ is a stack with the top dialog at its back, and showing or hiding one
 * highlights the new top. endCall() reports what was left, disposes of the given dialogs still
 * live and moves their IDs to retired_, so a later use of a dead dialog can still be named.
 */
#include "hostkit/dialog_ledger.h"

#include <algorithm>

#include "hostkit/contract_checks.h"
#include "toolbox/dialogs.h"
#include "toolbox/windows.h"

namespace hostkit {

namespace {

bool IsLive(DialogRef dialog) {
  return GetDialogWindow(dialog) != nullptr;
}

}  // namespace

DialogLedger::~DialogLedger() {
  for (const auto& [dialog, given] : given_) {
    if (IsLive(dialog)) DisposeDialog(dialog);
  }
}

void DialogLedger::gave(DialogRef dialog, int16_t resourceID) {
  // A new dialog may get the address of a retired one, whose old ID must not linger.
  retired_.erase(dialog);
  given_[dialog] = Given{resourceID, {}};
}

DialogLedger::Status DialogLedger::status(DialogRef dialog) const {
  if (given_.count(dialog)) return IsLive(dialog) ? Status::Live : Status::Disposed;
  // A live dialog where a retired one was is a new one that the module made at that address.
  return retired_.count(dialog) && !IsLive(dialog) ? Status::Disposed : Status::Unknown;
}

bool DialogLedger::anyLive() const {
  return std::any_of(given_.begin(), given_.end(),
                     [](const auto& entry) { return IsLive(entry.first); });
}

int16_t DialogLedger::resourceID(DialogRef dialog) const {
  if (auto found = given_.find(dialog); found != given_.end()) return found->second.resourceID;
  if (auto found = retired_.find(dialog); found != retired_.end() && !IsLive(dialog)) {
    return found->second;
  }
  // 0 stands for a dialog the ledger cannot identify; name() then says just "a dialog".
  return 0;
}

std::string DialogLedger::name(DialogRef dialog) const {
  const int16_t id = resourceID(dialog);
  return id == 0 ? "a dialog" : "dialog " + std::to_string(id);
}

bool DialogLedger::show(DialogRef dialog) {
  if (isShown(dialog)) return false;
  shown_.push_back(dialog);
  ShowWindow(GetDialogWindow(dialog));
  activateTop();
  return true;
}

bool DialogLedger::hide(DialogRef dialog) {
  auto found = std::find(shown_.begin(), shown_.end(), dialog);
  if (found == shown_.end()) return false;
  // The dialog need not be the top one: hiding A from the stack A, B leaves B on top and active.
  shown_.erase(found);
  HideWindow(GetDialogWindow(dialog));
  activateTop();
  return true;
}

bool DialogLedger::isShown(DialogRef dialog) const {
  return std::find(shown_.begin(), shown_.end(), dialog) != shown_.end();
}

DialogRef DialogLedger::top() const {
  return shown_.empty() ? nullptr : shown_.back();
}

DialogRef DialogLedger::beneathTop() const {
  return shown_.size() < 2 ? nullptr : shown_[shown_.size() - 2];
}

void DialogLedger::activateTop() {
  for (DialogRef dialog : shown_) HiliteWindow(GetDialogWindow(dialog), dialog == top());
}

void DialogLedger::setDrawProc(DialogRef dialog, int16_t item, ItemDrawProc proc) {
  if (auto found = given_.find(dialog); found != given_.end()) found->second.drawProcs[item] = proc;
}

ItemDrawProc DialogLedger::drawProc(DialogRef dialog, int16_t item) const {
  auto found = given_.find(dialog);
  if (found == given_.end()) return nullptr;
  auto proc = found->second.drawProcs.find(item);
  return proc == found->second.drawProcs.end() ? nullptr : proc->second;
}

void DialogLedger::endCall(const ContractChecks& checks) {
  // The shown dialogs are checked before the loop below disposes of the live ones; in the other
  // order, a dialog merely left shown would be reported as disposed of by the module.
  for (DialogRef dialog : shown_) {
    if (IsLive(dialog)) {
      checks.breach(
          BreachKind::DialogLeftShown,
          name(dialog) + " was shown with HostShowDialog and never hidden with HostHideDialog.");
    } else {
      checks.breach(BreachKind::DialogDisposedWhileShown,
                    "the module disposed of " + name(dialog) +
                        " while it was shown, without HostHideDialog.");
    }
  }
  shown_.clear();
  for (const auto& [dialog, given] : given_) {
    if (IsLive(dialog)) {
      checks.breach(BreachKind::DialogLeft, "the module did not dispose of " + name(dialog) +
                                                " from HostLoadDialog before the call ended.");
      DisposeDialog(dialog);
    }
    // Recorded after the breach is worded, and also for dialogs the module disposed of properly,
    // so status() can answer Disposed for them in later calls.
    retired_[dialog] = given.resourceID;
  }
  given_.clear();
}

}  // namespace hostkit
