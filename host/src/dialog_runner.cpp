/*
 * Plays a script of user actions to the module's modal dialogs and records what happens. Each
 * modal() call takes one event from the queue, refilled by expanding script lines, offers it to
 * the module's filter and then to the dialog machinery, and returns the item hit. Snapshots are
 * delayed: an event leaves a pending moment, which is taken at the next modal() call or when the
 * dialog is hidden, after the module has reacted. beginCall() and endCall() bracket an entry call
 * to find leftover dialogs, filter descriptors and theme states.
 */
#include "hostkit/dialog_runner.h"

#include "dialog_machinery.h"
#include "hostkit/contract_checks.h"
#include "hostkit/error.h"
#include "item_drawing.h"
#include "standard_filter.h"
#include "toolbox/appearance.h"
#include "toolbox/dialogs.h"
#include "toolbox/menus.h"
#include "toolbox/quickdraw.h"
#include "toolbox/windows.h"

namespace hostkit {

namespace {

constexpr int16_t kOK = 1;
constexpr int16_t kCancel = 2;

std::string Times(int32_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

class TrackerInstalled {
 public:
  explicit TrackerInstalled(PopUpMenuTracker tracker) { SetPopUpMenuTracker(std::move(tracker)); }
  ~TrackerInstalled() { SetPopUpMenuTracker({}); }
  TrackerInstalled(const TrackerInstalled&) = delete;
  TrackerInstalled& operator=(const TrackerInstalled&) = delete;
};

Point Centre(const Rect& r) {
  // The sums are computed as int, so large 16-bit coordinates do not overflow; halves are cut, so
  // 10 and 25 give 17. The vertical coordinate comes first in a Point.
  return Point{int16_t((r.top + r.bottom) / 2), int16_t((r.left + r.right) / 2)};
}

}  // namespace

// This descriptor is made once and kept for the runner's life, so it is already in the counts
// beginCall() saves and is not charged to the module.
DialogRunner::DialogRunner() : standardFilter_(NewModalFilterUPP(StandardFilter)) {}

DialogRunner::~DialogRunner() {
  DisposeModalFilterUPP(standardFilter_);
}

void DialogRunner::setScript(DialogScript script) {
  script_ = std::move(script);
  nextLine_ = 0;
  // Queued events point at lines of script_, so they must go whenever the script is replaced or
  // cleared.
  queued_.clear();
  endedEarly_ = false;
}

const DialogSnapshot& DialogRunner::lastSnapshot(int16_t dialogID) const {
  for (auto it = snapshots_.rbegin(); it != snapshots_.rend(); ++it) {
    if (it->dialogID == dialogID) return *it;
  }
  throw HostError("dialog " + std::to_string(dialogID) + " was never shown");
}

void DialogRunner::clearRecords() {
  // The moment counter is not reset here, so moment numbers given to the observer go on rising
  // after the records are cleared.
  questions_.clear();
  snapshots_.clear();
  filtered_.clear();
  popUps_.clear();
  handled_.clear();
  registrations_.clear();
}

void DialogRunner::beginCall() {
  // The toolbox counts are running totals, so the values at the start are kept and endCall() works
  // with the differences: 4 created before and 6 after means the module made 2.
  const ModalFilterCounts counts = GetModalFilterCounts();
  filtersMade_ = counts.created;
  filtersDisposed_ = counts.disposed;
  filterDisposalsRefused_ = counts.refusedDisposals;
  themeStates_ = LiveThemeDrawingStateCount();
}

void DialogRunner::endCall(const ContractChecks& checks, bool settingsDialogCall) {
  ledger_.endCall(checks);
  // Dialogs of this call are gone once the ledger has ended it, so moments still pending can no
  // longer be taken.
  pendingMoment_.clear();
  const ModalFilterCounts counts = GetModalFilterCounts();
  const int32_t made = counts.created - filtersMade_;
  const int32_t disposed = counts.disposed - filtersDisposed_;
  if (made != disposed) {
    checks.breach(BreachKind::FilterLeaked,
                  "the module made " +
                      Times(made, "filter routine descriptor", "filter routine descriptors") +
                      " with NewModalFilterUPP and disposed of " + std::to_string(disposed) +
                      " before the call ended.");
  }
  if (const int32_t twice = counts.refusedDisposals - filterDisposalsRefused_; twice > 0) {
    checks.breach(BreachKind::FilterDisposedTwice,
                  "the module disposed of a filter routine descriptor that was already disposed "
                  "of, or that was never made, " +
                      Times(twice, "time", "times") + ".");
  }
  if (const int32_t left = LiveThemeDrawingStateCount() - themeStates_; left > 0) {
    checks.breach(BreachKind::ThemeStateLeft,
                  "the module left " +
                      Times(left, "saved theme drawing state", "saved theme drawing states") +
                      " undisposed.");
  }
  // Other calls leave the script alone, so it can be set well before the call that opens the
  // dialog.
  if (!settingsDialogCall) return;
  if (!queued_.empty() || nextLine_ < script_.size()) {
    // A queued event belongs to a line already counted in nextLine_, so it is the earlier of the
    // two. The note must be made before the script is cleared, as it reads the line.
    const ScriptLine& first = queued_.empty() ? script_[nextLine_] : *queued_.front().line;
    note("the dialogs closed before " + lineName(first) + ": the rest of the script was not used.");
  }
  // The next dialog starts with a script of its own; scriptEndedEarly() still tells of this one.
  script_.clear();
  nextLine_ = 0;
  queued_.clear();
}

std::string DialogRunner::lineName(const ScriptLine& line) const {
  return "line " + std::to_string(line.number) + " (" + line.text + ")";
}

void DialogRunner::shown(DialogRef dialog) {
  pendingMoment_[dialog] = "as shown";
  // The ledger must already have the new dialog on top, or beneathTop() would name the wrong one.
  // The dialog behind is recorded at once, while the new one waits until the module has had time
  // to set it up.
  if (const DialogRef beneath = ledger_.beneathTop()) {
    takeMoment(beneath, "behind " + ledger_.name(dialog), false);
  }
}

void DialogRunner::hiding(DialogRef dialog) {
  takePendingMoment(dialog, true);
}

void DialogRunner::takePendingMoment(DialogRef dialog, bool closing) {
  auto pending = pendingMoment_.find(dialog);
  if (pending == pendingMoment_.end()) {
    // Without a pending moment there is nothing new to record, except at closing, where the last
    // state is taken anyway. A moment pending at closing keeps its own name, such as "as shown",
    // and is marked as closing.
    if (closing) takeMoment(dialog, "as it closed", true);
    return;
  }
  // Copied because erasing the entry destroys the string.
  const std::string moment = pending->second;
  pendingMoment_.erase(pending);
  takeMoment(dialog, moment, closing);
}

void DialogRunner::takeMoment(DialogRef dialog, const std::string& moment, bool closing) {
  const int16_t id = ledger_.resourceID(dialog);
  snapshots_.push_back(TakeSnapshot(dialog, id, moment));
  if (observer_) observer_({dialog, id, moments_, moment, closing});
  ++moments_;
}

std::string DialogRunner::itemProblem(const ScriptLine& line, DialogRef dialog) const {
  const int16_t item = line.item;
  const std::string itemName = "item " + std::to_string(item) + " of " + ledger_.name(dialog);
  // The count is tested first, so the item questions below are not asked about an item past the
  // end. A disabled item is no problem here: the click is played and the dialog may ignore it.
  if (item > CountDITL(dialog)) {
    return ledger_.name(dialog) + " has " + Times(CountDITL(dialog), "item", "items");
  }
  if (!IsDialogItemShown(dialog, item)) return itemName + " is hidden";
  const DialogItemKind kind = GetDialogItemKind(dialog, item);
  if (line.verb == ScriptVerb::Popup) {
    if (kind != DialogItemKind::kPopup) return itemName + " is not a popup";
    const int16_t entries = CountMenuItems(GetDialogItemMenu(dialog, item));
    if (line.entry > entries) {
      return "the menu of " + itemName + " has " + Times(entries, "entry", "entries");
    }
  }
  if (line.verb == ScriptVerb::Type && kind != DialogItemKind::kEditText) {
    return itemName + " is not an edit text";
  }
  return {};
}

void DialogRunner::expand(const ScriptLine& line, DialogRef dialog) {
  const std::string where = lineName(line) + ": ";
  auto problem = [&](const std::string& what) { note(where + what + "; the line was left out."); };
  Event event{EventRecord{}, 0, false, &line};
  const bool onItem = line.verb == ScriptVerb::Click || line.verb == ScriptVerb::Popup ||
                      line.verb == ScriptVerb::Type;
  // Item lines become a click at the centre of the item, found when the line's turn comes, so
  // changes made by earlier lines count. A problem returns before any key is queued, which drops
  // the whole line.
  if (onItem) {
    if (const std::string what = itemProblem(line, dialog); !what.empty()) return problem(what);
    Rect rect;
    GetDialogItemRect(dialog, line.item, &rect);
    event.record.what = mouseDown;
    event.record.where = Centre(rect);
    LocalToGlobal(&event.record.where);
    // A plain click on a popup carries entry 0: the menu opens and nothing is chosen.
    event.popupEntry = line.verb == ScriptVerb::Popup ? line.entry : 0;
    event.selectWholeText = line.verb == ScriptVerb::Type;
    queued_.push_back(event);
  }
  auto key = [&](uint8_t code) {
    Event press{EventRecord{}, 0, false, &line};
    press.record.what = keyDown;
    press.record.message = code;
    queued_.push_back(press);
  };
  switch (line.verb) {
    case ScriptVerb::ClickAt:
      event.record.what = mouseDown;
      event.record.where = line.where;
      LocalToGlobal(&event.record.where);
      queued_.push_back(event);
      break;
    case ScriptVerb::Type:
      // The click before has selected the whole text, so typing replaces it and a lone backspace
      // empties it. Typing "ab" makes three events: the click and two keys.
      if (line.typed.empty()) key(kBackspaceKey);
      for (char c : line.typed) key(uint8_t(c));
      break;
    case ScriptVerb::Key:
      key(line.key);
      break;
    case ScriptVerb::Update:
      event.record.what = updateEvt;
      queued_.push_back(event);
      break;
    case ScriptVerb::Answer:
      // ask() takes the answer lines that are due, so one that is expanded here was reached while
      // events were wanted.
      return problem("no question was asked");
    default:
      break;
  }
}

bool DialogRunner::nextEvent(DialogRef dialog, Event& event) {
  // A loop, because a line with a problem queues nothing and the next one must be tried.
  while (queued_.empty()) {
    if (nextLine_ >= script_.size()) return false;
    expand(script_[nextLine_++], dialog);
  }
  event = queued_.front();
  queued_.pop_front();
  event.record.when = ++ticks_;
  return true;
}

int16_t DialogRunner::modal(const ContractChecks& checks, ModalFilterUPP filter) {
  const DialogRef dialog = ledger_.top();
  if (dialog == nullptr) {
    checks.breach(BreachKind::ModalWithoutDialog,
                  "HostModalDialog was called with no dialog shown; the host answered Cancel.");
    return kCancel;
  }
  const std::string name = ledger_.name(dialog);
  // The port is put back in order before the snapshot and the event, so a drawing state the module
  // left changed is reported once and does not carry over into either.
  for (const std::string& problem : RestoreDrawingState(GetWindowPort(GetDialogWindow(dialog)))) {
    checks.breach(BreachKind::DrawingStateChanged,
                  "when HostModalDialog was called, the port of " + name + " had " + problem + ".");
  }
  takePendingMoment(dialog, false);
  // The script's points are in dialog coordinates, so the port must be current before nextEvent()
  // converts them and before the machinery converts clicks back.
  SetPortDialogPort(dialog);
  Event event;
  if (!nextEvent(dialog, event)) {
    // A module that goes on looping after Cancel gets Cancel again, but the note is made once per
    // script.
    if (!endedEarly_)
      note("the script ended before " + name + " closed; the host answered Cancel.");
    endedEarly_ = true;
    pendingMoment_[dialog] = "after the script ended (Cancel)";
    return kCancel;
  }

  bool popped = false;
  int16_t hit = 0;
  bool handled = false;
  if (filter != nullptr) {
    // The tracker answers the script's choice while the filter runs, and is gone afterwards
    // even when a service called from the filter throws.
    const TrackerInstalled tracker([&](MenuRef menu, Point where, int16_t openOn) {
      popped = true;
      popUps_.push_back({GetMenuID(menu), where, openOn, event.popupEntry});
      return event.popupEntry;
    });
    // The count of refused invocations is compared around the call, since the refusal shows up
    // there and not in the result.
    const int32_t refused = GetModalFilterCounts().refusedInvocations;
    handled = InvokeModalFilterUPP(dialog, &event.record, &hit, filter);
    if (GetModalFilterCounts().refusedInvocations != refused) {
      checks.breach(BreachKind::FilterInvokedDisposed,
                    "a filter routine descriptor that was disposed of, or never made, was "
                    "invoked while HostModalDialog handled an event of " +
                        name + ".");
    }
  }
  // The filter may have disposed of the dialog, and then the event has nowhere to go. Otherwise,
  // when the filter returns false, the machinery's item replaces whatever the filter put into hit.
  if (!handled && GetDialogWindow(dialog) != nullptr) {
    const MachineryAnswer answer = HandleUnfilteredEvent(
        dialog, event.record, EventIntent{event.popupEntry, event.selectWholeText});
    hit = answer.itemHit;
    popped = popped || answer.trackedPopup;
  }
  handled_.push_back({event.line->number, event.record.what, hit, handled});
  // The menu may be popped up by the filter or by the machinery; if neither did it, the line had
  // no effect as a popup choice.
  if (event.line->verb == ScriptVerb::Popup && !popped) {
    note(lineName(*event.line) + ": the menu of item " + std::to_string(event.line->item) +
         " never popped up.");
  }
  // The moment is set after the last event of a line, so typing "ab" gives one snapshot and not
  // three.
  if (queued_.empty() || queued_.front().line != event.line) {
    pendingMoment_[dialog] = "after " + lineName(*event.line);
  }
  return hit;
}

int16_t DialogRunner::ask(const std::string& messageUtf8) {
  questions_.push_back(messageUtf8);
  // An answer counts when it is the very next line and no event is left waiting. A question raised
  // by the last key of a Type line can use it, since that key has left the queue; one raised by an
  // earlier key gets 1, and the answer line stays unused.
  if (queued_.empty() && nextLine_ < script_.size() &&
      script_[nextLine_].verb == ScriptVerb::Answer) {
    return script_[nextLine_++].answer;
  }
  const std::string instead =
      !queued_.empty()             ? lineName(*queued_.front().line) + " was still being played"
      : nextLine_ < script_.size() ? "the script went on with " + lineName(script_[nextLine_])
                                   : "the script had no line left";
  note("the module asked \"" + messageUtf8 + "\" with no answer in the script (" + instead +
       "); the host answered 1.");
  return kOK;
}

}  // namespace hostkit
