// The RMS settings dialog: the shared flow with the RMS dialog's resources and items.
#include "abi/resource_ids.h"
#include "dialog_items.h"
#include "dialogs/item_procs.h"
#include "dialogs/settings_dialog.h"
#include "rms/rms_extension.h"
#include "util/resources.h"

namespace {

using namespace dialog_items::rms_settings;

// The record's address is read through the handle at every call, so no pointer to the record is
// kept here between calls.
SettingsView RMSView(Handle settings) {
  return ViewOf(*reinterpret_cast<RMSSettings*>(*settings));
}

// An item proc gets only the dialog and the item number, so the way to the RMS record is bound
// here.
void RMSLabelProc(DialogRef dialog, int16_t item) {
  LabelItemProc(RMSView, dialog, item);
}
void RMSRateProc(DialogRef dialog, int16_t item) {
  RateItemProc(RMSView, true, dialog, item);
}

// The null outputKind goes with hasOutputKind false, and the null stringProc with stringItem 0.
const SettingsDialogTraits kRMSDialog = {
    .extension = gRMSExtension,
    .settingsDialogID = kRMSSettingsDialog,
    .windowDialogID = kRMSWindowDialog,
    .labelItem = kIntervalLabel,
    .rateItem = kWindowRate,
    .stringItem = 0,
    .hasOutputKind = false,
    .bracketBeforeIntervals = false,
    .viewer = RMSView,
    .outputKind = nullptr,
    .labelProc = RMSLabelProc,
    .rateProc = RMSRateProc,
    .stringProc = nullptr,
};

}  // namespace

// RMSView casts this handle back to RMSSettings.
bool RMSExtension::DoSettingsDialog(int16_t channel, LocalDataType** settings) {
  return RunSettingsDialog(kRMSDialog, channel, reinterpret_cast<Handle>(settings));
}
