// The dialogs the host has given the module: which resource each came from, which are shown
// (the last one shown on top), the draw procedures of their user items, and the breaches of
// their life at the end of an entry call.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "abi/services.h"

namespace hostkit {

class ContractChecks;

class DialogLedger {
 public:
  enum class Status { Live, Disposed, Unknown };

  DialogLedger() = default;
  ~DialogLedger();
  DialogLedger(const DialogLedger&) = delete;
  DialogLedger& operator=(const DialogLedger&) = delete;

  void gave(DialogRef dialog, int16_t resourceID);
  Status status(DialogRef dialog) const;
  // Whether any dialog that the host gave out is live.
  bool anyLive() const;
  // "dialog 3910"; "a dialog" for one the host did not give out.
  std::string name(DialogRef dialog) const;
  int16_t resourceID(DialogRef dialog) const;

  // Show answers false for a dialog already shown, hide for one that is not. The dialog
  // beneath the top one is shown inactive (its window not highlighted).
  bool show(DialogRef dialog);
  bool hide(DialogRef dialog);
  bool isShown(DialogRef dialog) const;
  // The dialog on top, or null when none is shown; the one just beneath it, or null.
  DialogRef top() const;
  DialogRef beneathTop() const;

  void setDrawProc(DialogRef dialog, int16_t item, ItemDrawProc proc);
  ItemDrawProc drawProc(DialogRef dialog, int16_t item) const;

  // Every dialog still live or shown at the end of the call is a breach; the host disposes of
  // what the module left.
  void endCall(const ContractChecks& checks);

 private:
  struct Given {
    int16_t resourceID = 0;
    std::map<int16_t, ItemDrawProc> drawProcs;
  };

  void activateTop();

  std::map<DialogRef, Given> given_;  // disposed ones stay until the call ends
  std::vector<DialogRef> shown_;
  std::map<DialogRef, int16_t> retired_;  // disposed of in an earlier call: their resource IDs
};

}  // namespace hostkit
