#include "dialogs/settings_dialog.h"

#include <limits>

#include "abi/settings.h"
#include "abi/window_choices.h"
#include "dialogs/dialog_disposal.h"
#include "dialogs/popup_filter.h"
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

struct Run {
  Run(const SettingsDialogTraits& t, Handle h) : traits(t), s(t.viewer(h)), settings(h) {
    GetPort(&savedPort);
  }
  // What a service that throws leaves behind is released here with toolbox calls alone, since
  // no service may be called while the failure travels back to the dispatcher.
  ~Run() {
    if (filter != nullptr) DisposeFilterAndClear(filter);
    DisposeDialogAndClear(dialog);
    SetPort(savedPort);
    // The label lives only as long as this call.
    s.dialogLabel = nullptr;
  }
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  const SettingsDialogTraits& traits;
  SettingsView s;
  Handle settings;
  GrafPtr savedPort = nullptr;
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

// Every setting, as one message each, in the order that lets the functions apply them.
void SendSettings(const Run& run) {
  const TessaryExtensionBase& x = run.traits.extension;
  DialogRef d = run.dialog;
  const int16_t channel = run.s.ownChannel;
  const int16_t source = HostGetItemValue(d, kSourcePopup);
  HostApplySettingShort(x.SettingCodeFor(kSetSource), channel, source);
  const bool computed = HostGetItemValue(d, kComputedButton) > 0;
  HostApplySettingBool(x.SettingCodeFor(kSetUseComputed), channel, computed);
  const int16_t choice = HostGetItemValue(d, kWindowPopup);
  HostApplySettingShort(x.SettingCodeFor(kSetWindowChoice), channel, choice);
  const double seconds = run.s.dialogSeconds;
  HostApplySettingDouble(x.SettingCodeFor(kSetCustomSeconds), channel, seconds);
  const bool blocks = HostGetItemValue(d, kBlockButton) > 0;
  HostApplySettingBool(x.SettingCodeFor(kSetBlockMode), channel, blocks);
  if (run.traits.hasOutputKind) {
    const int16_t kind = HostGetItemValue(d, kPowerButton) > 0 ? 1 : 0;
    HostApplySettingShort(x.SettingCodeFor(kSetOutputKind), channel, kind);
  }
}

}  // namespace

bool RunSettingsDialog(const SettingsDialogTraits& traits, int16_t channel, Handle settings) {
  if (settings == nullptr) return false;
  Run run(traits, settings);
  SettingsView& s = run.s;
  s.ownChannel = channel;

  if (traits.bracketBeforeIntervals) traits.extension.BeginResources();
  FindShortestInterval(run);
  Str255 label;
  PrepareLabel(run, label);
  s.dialogLabel = &label;
  Str255 name;
  HostGetChannelName(s.ownChannel, name);
  static constexpr Str255 kEmpty = PascalString("");
  ParamText(name, kEmpty, kEmpty, kEmpty);

  if (!traits.bracketBeforeIntervals) traits.extension.BeginResources();
  run.dialog = traits.extension.LoadExtensionDialog(traits.settingsDialogID);
  if (run.dialog != nullptr) {
    SetWRefCon(GetDialogWindow(run.dialog), reinterpret_cast<SRefCon>(settings));
    HostFillChannelPopup(run.dialog, kSourcePopup, 1, 0, 0);
  }
  traits.extension.EndResources();
  // Without its dialog there is nothing to show: the channel keeps its settings.
  if (run.dialog == nullptr) return false;

  const WindowRef window = GetDialogWindow(run.dialog);
  Str255 title;
  GetWTitle(window, title);
  HostInsertParam(title, name);
  SetWTitle(window, title);

  HostSetItemDrawProc(run.dialog, traits.labelItem, traits.labelProc);
  if (traits.stringItem != 0) HostSetItemDrawProc(run.dialog, traits.stringItem, traits.stringProc);
  HostSetItemDrawProc(run.dialog, traits.rateItem, traits.rateProc);
  ShowRecord(run);

  run.filter = NewModalFilterUPP(WindowPopupFilter);
  HostShowDialog(run.dialog);
  int16_t hit = 0;
  do {
    hit = 0;
    HostModalDialog(run.filter, &hit);
    Act(run, hit);
  } while (hit != kOK && hit != kCancel);

  DisposeFilterAndClear(run.filter);
  const bool confirmed = hit == kOK;
  if (confirmed) SendSettings(run);
  HostHideDialog(run.dialog);
  DisposeDialogAndClear(run.dialog);
  return confirmed;
}
