#include "dialogs/settings_dialog.h"

#include <limits>
#include <type_traits>

#include "abi/settings.h"
#include "abi/window_choices.h"
#include "dialogs/dialog_disposal.h"
#include "dialogs/popup_filter.h"
#include "dialogs/resource_scope.h"
#include "dialogs/saved_port.h"
#include "dialogs/shared_items.h"
#include "dialogs/window_dialog.h"
#include "framework/document.h"
#include "framework/host_services.h"
#include "toolbox/dialogs.h"
#include "toolbox/menus.h"
#include "toolbox/quickdraw.h"
#include "toolbox/windows.h"
#include "util/labels.h"
#include "util/pstring.h"

namespace {

using namespace shared_items::settings;

// Items of the function's string list.
constexpr int16_t kNoIntervalString = 2;
constexpr int16_t kIntervalString = 3;
constexpr int16_t kShortWindowString = 4;
constexpr int16_t kKeepDialogOpen = 2;
constexpr double kNoInterval = std::numeric_limits<double>::infinity();

// One run of the dialog. What a service that throws leaves behind is released at its end with
// toolbox calls alone, since no service may be called while the failure travels back to the
// dispatcher: the filter, the dialog, then the saved port.
struct Run {
  Run(const SettingsDialogTraits& t, Handle h) : traits(t), s(t.viewer(h)), settings(h) {}
  ~Run() {
    if (filter != nullptr) DisposeFilterAndClear(filter);
    DisposeDialogAndClear(dialog);
    // The label lives only as long as this call.
    s.dialogLabel = nullptr;
  }
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  const SettingsDialogTraits& traits;
  SettingsView s;
  Handle settings;
  SavedPort savedPort;
  DialogRef dialog = nullptr;
  ModalFilterUPP filter = nullptr;
  double shortestInterval = kNoInterval;
  bool intervalKnown = false;
  bool computedChoice = false;
  int16_t acceptedChoice = 1;
};

void FindShortestInterval(Run& run) {
  const int16_t blocks = DocBlockCount();
  BlockInfo info;
  if (blocks > 0) {
    run.shortestInterval = kNoInterval;
    for (int16_t b = 1; b <= blocks; ++b) {
      DocGetBlockInfo(b, &info);
      const double interval = info.sampleInterval;
      if (interval < run.shortestInterval) run.shortestInterval = interval;
    }
    run.intervalKnown = true;
  } else if (DocBlockStatus(kSamplingBlock) > 0) {
    DocGetBlockInfo(kSamplingBlock, &info);
    run.shortestInterval = info.sampleInterval;
    run.intervalKnown = true;
  }
}

void PrepareLabel(const Run& run, Str255& label) {
  if (!run.intervalKnown) {
    HostGetIndString(run.s.stringList, kNoIntervalString, label);
    return;
  }
  static constexpr Str255 kSpace = PascalString(" ");
  HostGetIndString(run.s.stringList, kIntervalString, label);
  const Str255 length = WindowLengthLabel(run.shortestInterval);
  const Str255 rate = RateLabel(run.shortestInterval);
  Str255 interval;
  Str255Concat(interval, &length, &kSpace, &rate);
  HostInsertParam(label, interval);
}

void SetPair(DialogRef dialog, int16_t on, int16_t off) {
  HostSetItemOn(dialog, on, true);
  HostSetItemOn(dialog, off, false);
}

void ShowRecord(Run& run) {
  const SettingsView& s = run.s;
  DialogRef d = run.dialog;
  HostSetPopupValue(d, kSourcePopup, s.sourceChannel);
  HostEnableItem(d, kComputedButton, s.sourceChannel != s.ownChannel);
  if (s.sourceChannel == s.ownChannel) {
    SetPair(d, kRawButton, kComputedButton);
    run.computedChoice = true;
  } else {
    run.computedChoice = s.useComputed;
    HostSetItemOn(d, kRawButton, !s.useComputed);
    HostSetItemOn(d, kComputedButton, s.useComputed);
  }
  if (run.traits.hasOutputKind) {
    const int16_t kind = *run.traits.outputKind(run.settings);
    HostSetItemOn(d, kDeviationButton, kind == 0);
    HostSetItemOn(d, kPowerButton, kind == 1);
  }
  run.acceptedChoice = s.windowChoice;
  s.dialogSeconds = s.customSeconds;
  HostSetPopupValue(d, kWindowPopup, s.windowChoice);
  // The menu marks the choice in effect, so that the filter moves a mark that is there.
  if (MenuRef menu = HostGetItemMenu(d, kWindowPopup)) {
    CheckMenuItem(menu, s.windowChoice, true);
  }
  HostSetItemOn(d, kMovingButton, !s.blockMode);
  HostSetItemOn(d, kBlockButton, s.blockMode);
  if (s.windowChoice == kWindowChoiceCustom) {
    HostSetItemText(d, kWindowPopup, WindowLengthLabel(s.dialogSeconds));
  }
}

void SourceChosen(Run& run) {
  DialogRef d = run.dialog;
  if (HostGetItemValue(d, kSourcePopup) == run.s.ownChannel) {
    HostEnableItem(d, kComputedButton, false);
    SetPair(d, kRawButton, kComputedButton);
  } else {
    HostEnableItem(d, kComputedButton, true);
    HostSetItemOn(d, kRawButton, !run.computedChoice);
    HostSetItemOn(d, kComputedButton, run.computedChoice);
  }
}

void WindowChosen(Run& run) {
  DialogRef d = run.dialog;
  const int16_t choice = HostGetItemValue(d, kWindowPopup);
  if (choice == kWindowChoiceCustom) {
    if (RunWindowDialog(run.traits.extension, run.traits.windowDialogID, run.s)) {
      HostSetItemText(d, kWindowPopup, WindowLengthLabel(run.s.dialogSeconds));
    } else {
      HostSetPopupValue(d, kWindowPopup, run.acceptedChoice);
      // The mark goes back with the choice.
      if (MenuRef menu = HostGetItemMenu(d, kWindowPopup)) {
        CheckMenuItem(menu, kWindowChoiceCustom, false);
        CheckMenuItem(menu, run.acceptedChoice, true);
      }
    }
  } else {
    static constexpr Str255 kEmpty = PascalString("");
    HostSetItemText(d, kWindowPopup, kEmpty);
  }
  run.acceptedChoice = HostGetItemValue(d, kWindowPopup);
  SetPortDialogPort(d);
  run.traits.rateProc(d, run.traits.rateItem);
}

// OK stands unless the window is shorter than the shortest sample interval and the user
// answers that the dialog should stay open.
bool ConfirmOK(const Run& run) {
  if (run.shortestInterval == kNoInterval) return true;
  const int16_t choice = HostGetItemValue(run.dialog, kWindowPopup);
  const double window =
      IsPresetChoice(choice) ? kWindowChoiceSeconds[choice - 1] : run.s.dialogSeconds;
  if (run.shortestInterval > window) {
    Str255 question;
    HostGetIndString(run.s.stringList, kShortWindowString, question);
    if (HostAskUser(question) == kKeepDialogOpen) return false;
  }
  return true;
}

void Act(Run& run, int16_t& hit) {
  DialogRef d = run.dialog;
  switch (hit) {
    case kOK:
      if (!ConfirmOK(run)) hit = 0;
      break;
    case kSourcePopup:
      SourceChosen(run);
      break;
    case kWindowPopup:
      WindowChosen(run);
      break;
    case kMovingButton:
    case kBlockButton:
      SetPair(d, hit, hit == kMovingButton ? kBlockButton : kMovingButton);
      break;
    case kRawButton:
    case kComputedButton:
      if (HostGetItemValue(d, kSourcePopup) != run.s.ownChannel) {
        run.computedChoice = hit == kComputedButton;
      }
      SetPair(d, hit, hit == kRawButton ? kComputedButton : kRawButton);
      break;
    case kDeviationButton:
    case kPowerButton:
      if (run.traits.hasOutputKind) {
        SetPair(d, hit, hit == kDeviationButton ? kPowerButton : kDeviationButton);
      }
      break;
    default:
      break;
  }
}

// Sends one setting with the service that its value type takes.
template <SettingCode kCode, typename Value>
void Send(const Run& run, Value value) {
  const int16_t code = run.traits.extension.SettingCodeFor(kCode);
  const int16_t channel = run.s.ownChannel;
  constexpr SettingValueType type = SettingValueTypeOf(kCode);
  if constexpr (type == SettingValueType::kShort) {
    static_assert(std::is_same_v<Value, int16_t>);
    HostApplySettingShort(code, channel, value);
  } else if constexpr (type == SettingValueType::kFlag) {
    static_assert(std::is_same_v<Value, bool>);
    HostApplySettingBool(code, channel, value);
  } else {
    static_assert(std::is_same_v<Value, double>);
    HostApplySettingDouble(code, channel, value);
  }
}

// Every setting, as one message each, in the order that lets the functions apply them.
void SendSettings(const Run& run) {
  DialogRef d = run.dialog;
  Send<kSetSource>(run, HostGetItemValue(d, kSourcePopup));
  Send<kSetUseComputed>(run, HostGetItemValue(d, kComputedButton) > 0);
  Send<kSetWindowChoice>(run, HostGetItemValue(d, kWindowPopup));
  Send<kSetCustomSeconds>(run, run.s.dialogSeconds);
  Send<kSetBlockMode>(run, HostGetItemValue(d, kBlockButton) > 0);
  if (run.traits.hasOutputKind) {
    Send<kSetOutputKind>(run, int16_t(HostGetItemValue(d, kPowerButton) > 0 ? 1 : 0));
  }
}

// The interval label, and the channel's name as the dialog's parameter text.
void PrepareTexts(Run& run, Str255& label, Str255& name) {
  FindShortestInterval(run);
  PrepareLabel(run, label);
  run.s.dialogLabel = &label;
  HostGetChannelName(run.s.ownChannel, name);
  static constexpr Str255 kEmpty = PascalString("");
  ParamText(name, kEmpty, kEmpty, kEmpty);
}

// Loads the dialog from the module's resource file and lets the host fill its source popup.
void LoadDialog(Run& run) {
  run.dialog = run.traits.extension.LoadExtensionDialog(run.traits.settingsDialogID);
  if (run.dialog != nullptr) {
    SetWRefCon(GetDialogWindow(run.dialog), reinterpret_cast<SRefCon>(run.settings));
    HostFillChannelPopup(run.dialog, kSourcePopup, 1, 0, 0);
  }
}

// The channel's name in the title, the drawing procedures, and the record's settings.
void PrepareDialog(Run& run, const Str255& name) {
  const WindowRef window = GetDialogWindow(run.dialog);
  Str255 title;
  GetWTitle(window, title);
  HostInsertParam(title, name);
  SetWTitle(window, title);

  const SettingsDialogTraits& traits = run.traits;
  HostSetItemDrawProc(run.dialog, traits.labelItem, traits.labelProc);
  if (traits.stringItem != 0) HostSetItemDrawProc(run.dialog, traits.stringItem, traits.stringProc);
  HostSetItemDrawProc(run.dialog, traits.rateItem, traits.rateProc);
  ShowRecord(run);
}

// Shows the dialog and handles its events until OK or Cancel stands; answers which.
int16_t RunModal(Run& run) {
  run.filter = NewModalFilterUPP(WindowPopupFilter);
  HostShowDialog(run.dialog);
  int16_t hit = 0;
  do {
    hit = 0;
    HostModalDialog(run.filter, &hit);
    Act(run, hit);
  } while (hit != kOK && hit != kCancel);
  DisposeFilterAndClear(run.filter);
  return hit;
}

}  // namespace

bool RunSettingsDialog(const SettingsDialogTraits& traits, int16_t channel, Handle settings) {
  if (settings == nullptr) return false;
  Run run(traits, settings);
  run.s.ownChannel = channel;
  ResourceScope resources(traits.extension);
  if (traits.bracketBeforeIntervals) resources.Begin();
  Str255 label;
  Str255 name;
  PrepareTexts(run, label, name);
  if (!traits.bracketBeforeIntervals) resources.Begin();
  LoadDialog(run);
  resources.End();
  // Without its dialog there is nothing to show: the channel keeps its settings.
  if (run.dialog == nullptr) return false;

  PrepareDialog(run, name);
  const bool confirmed = RunModal(run) == kOK;
  if (confirmed) SendSettings(run);
  HostHideDialog(run.dialog);
  DisposeDialogAndClear(run.dialog);
  return confirmed;
}
