// Runs the module's dialogs from a script of what a person does (dialog_script.h). Each
// HostModalDialog takes the next event of the script, makes the platform's event record of it
// for the dialog shown on top, hands it to the module's filter and, when the filter leaves it
// alone, does what the dialog machinery does (dialog_machinery.h). HostAskUser takes its answer
// from the script too. When the script runs out before the dialog closes, the runner answers
// Cancel (item 2) and notes it.
//
// What went differently than the script foresaw (a line that does not fit the dialog, a
// question without an answer, lines left over, a dialog that cannot be loaded) is noted, so that
// a test can fail on it. The runner keeps a snapshot of the dialog shown each time it changes
// hands (as shown, after each line's events have been acted on, behind a dialog shown on top of
// it, as it closes), and tells an observer of each such moment while the dialog is still there
// to be drawn.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "abi/services.h"
#include "hostkit/dialog_ledger.h"
#include "hostkit/dialog_script.h"
#include "hostkit/dialog_snapshot.h"

namespace hostkit {

class ContractChecks;

// A moment of the dialog shown, handed to the observer.
struct DialogMoment {
  DialogRef dialog;
  int16_t dialogID;
  int index;           // counts the moments of all the host's dialogs, from 0
  std::string moment;  // as in DialogSnapshot
  bool closing;        // the dialog is being hidden
};
using DialogObserver = std::function<void(const DialogMoment&)>;

// A menu popped up through PopUpMenuSelect.
struct PopUpRecord {
  int16_t menuID;
  Point where;     // global
  int16_t openOn;  // the entry it opened on
  int16_t chosen;  // the entry the script chose, 0 for none
};

// An event that HostModalDialog handled, and the item hit it answered.
struct HandledEvent {
  int line;  // of the script
  uint16_t what;
  int16_t itemHit;
  bool byFilter;  // the module's filter handled it
};

// A HostRegisterDialog call.
struct DialogRegistration {
  WindowRef window;
  std::string name;  // UTF-8
  OSType type;
  int16_t resourceID;
  int16_t second;
  int32_t value;
};

class DialogRunner {
 public:
  DialogRunner();
  ~DialogRunner();
  DialogRunner(const DialogRunner&) = delete;
  DialogRunner& operator=(const DialogRunner&) = delete;

  // Playing a script. A new script starts afresh; the snapshots, questions and the other
  // records are kept until cleared.
  void setScript(DialogScript script);
  void setObserver(DialogObserver observer) { observer_ = std::move(observer); }

  const std::vector<std::string>& notes() const { return notes_; }
  void clearNotes() { notes_.clear(); }
  // Whether the script ran out before a dialog closed (the runner then answered Cancel).
  bool scriptEndedEarly() const { return endedEarly_; }
  // The messages of HostAskUser, UTF-8, in order.
  const std::vector<std::string>& questions() const { return questions_; }
  const std::vector<DialogSnapshot>& snapshots() const { return snapshots_; }
  // The last snapshot of the dialog from resource dialogID; throws HostError when none.
  const DialogSnapshot& lastSnapshot(int16_t dialogID) const;
  // Events that reached the host's standard filter, in order.
  const std::vector<EventRecord>& standardFilterEvents() const { return filtered_; }
  const std::vector<PopUpRecord>& popUps() const { return popUps_; }
  const std::vector<HandledEvent>& handled() const { return handled_; }
  const std::vector<DialogRegistration>& registrations() const { return registrations_; }
  // Forgets the snapshots, questions, filtered and handled events, popups and registrations.
  void clearRecords();

  // Used by the host and its services.

  DialogLedger& ledger() { return ledger_; }
  // The host's standard filter (HostGetValue 200 and 205), made once for the host's life.
  ModalFilterUPP standardFilter() const { return standardFilter_; }
  void beginCall();
  // The breaches of the dialog contract at the end of an entry call; settingsDialogCall: it
  // was selector 9, whose end also notes the lines of the script left over.
  void endCall(const ContractChecks& checks, bool settingsDialogCall);
  void note(const std::string& sentence) { notes_.push_back(sentence); }
  void shown(DialogRef dialog);
  void hiding(DialogRef dialog);
  // HostModalDialog: handles the next event and answers the item hit.
  int16_t modal(const ContractChecks& checks, ModalFilterUPP filter);
  // HostAskUser: records the message and answers the script's answer.
  int16_t ask(const std::string& messageUtf8);
  void registered(const DialogRegistration& registration) {
    registrations_.push_back(registration);
  }
  void sawInStandardFilter(const EventRecord& event) { filtered_.push_back(event); }

 private:
  struct Event {
    EventRecord record;
    int16_t popupEntry;    // the entry a popup's menu is left on, 0 for none
    bool selectWholeText;  // a click into an edit text selects all of its text
    const ScriptLine* line;
  };

  bool nextEvent(DialogRef dialog, Event& event);
  void expand(const ScriptLine& line, DialogRef dialog);
  // Why a line that acts on an item cannot be played on this dialog; empty when it can.
  std::string itemProblem(const ScriptLine& line, DialogRef dialog) const;
  // The pending moment of the dialog, if any (or "as it closed" when closing).
  void takePendingMoment(DialogRef dialog, bool closing);
  void takeMoment(DialogRef dialog, const std::string& moment, bool closing);
  std::string lineName(const ScriptLine& line) const;

  DialogLedger ledger_;
  ModalFilterUPP standardFilter_ = nullptr;
  DialogScript script_;
  size_t nextLine_ = 0;
  std::deque<Event> queued_;
  DialogObserver observer_;
  std::map<DialogRef, std::string> pendingMoment_;
  int moments_ = 0;
  uint32_t ticks_ = 0;  // the when of the events made
  bool endedEarly_ = false;
  std::vector<std::string> notes_;
  std::vector<std::string> questions_;
  std::vector<DialogSnapshot> snapshots_;
  std::vector<EventRecord> filtered_;
  std::vector<PopUpRecord> popUps_;
  std::vector<HandledEvent> handled_;
  std::vector<DialogRegistration> registrations_;
  // Counts at the start of the entry call.
  int32_t filtersMade_ = 0;
  int32_t filtersDisposed_ = 0;
  int32_t filterDisposalsRefused_ = 0;
  int32_t themeStates_ = 0;
};

}  // namespace hostkit
