// The Noise settings dialog: the shared flow with the Noise dialog's resources and items.
#include "abi/resource_ids.h"
#include "dialog_items.h"
#include "dialogs/item_procs.h"
#include "dialogs/settings_dialog.h"
#include "noise/noise_extension.h"
#include "util/resources.h"

namespace {

using namespace dialog_items::noise_settings;

// The reference points into the handle's block, so it holds only while that block stays in place;
// take it anew after a call that may move memory.
NoiseSettings& Record(Handle settings) {
  return *reinterpret_cast<NoiseSettings*>(*settings);
}
SettingsView NoiseView(Handle settings) {
  return ViewOf(Record(settings));
}
int16_t* NoiseOutputKind(Handle settings) {
  return &Record(settings).outputKind;
}

// An item proc receives only the dialog and the item, so this wrapper and the two below supply
// NoiseView to the shared procs.
void NoiseLabelProc(DialogRef dialog, int16_t item) {
  LabelItemProc(NoiseView, dialog, item);
}
void NoiseRateProc(DialogRef dialog, int16_t item) {
  RateItemProc(NoiseView, false, dialog, item);
}
void NoiseStringProc(DialogRef dialog, int16_t item) {
  StringItemProc(NoiseView, dialog, item);
}

// The viewer entry and the three procs all go through NoiseView, so they read the same record.
const SettingsDialogTraits kNoiseDialog = {
    .extension = gNoiseExtension,
    .settingsDialogID = kNoiseSettingsDialog,
    .windowDialogID = kNoiseWindowDialog,
    .labelItem = kIntervalLabel,
    .rateItem = kWindowRate,
    .stringItem = kOutputExplanation,
    .hasOutputKind = true,
    .bracketBeforeIntervals = true,
    .viewer = NoiseView,
    .outputKind = NoiseOutputKind,
    .labelProc = NoiseLabelProc,
    .rateProc = NoiseRateProc,
    .stringProc = NoiseStringProc,
};

}  // namespace

// The cast drops the type and Record puts it back, so settings must be a handle to a
// NoiseSettings.
bool NoiseExtension::DoSettingsDialog(int16_t channel, LocalDataType** settings) {
  return RunSettingsDialog(kNoiseDialog, channel, reinterpret_cast<Handle>(settings));
}
