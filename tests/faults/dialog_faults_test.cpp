// Faults at every point of the settings dialog of each function, run through its custom
// window-length dialog to OK: a service that throws ends the dialog with the dispatcher's
// report and the answer 0 (or, when it comes while a message that OK sent is applied, ends
// that one), no dialog is left, and the same dialog run afterwards gives what it
// gave without the fault. The module's dialogs leave their filter descriptor and a saved theme
// state when a service throws while they hold them (fault_run.h); the walk counts those points.
#include <gtest/gtest.h>

#include "fault_run.h"
#include "hostkit/dialog_script.h"

namespace {

using hostkit::Function;

struct DialogCase {
  const char* name;
  Function function;
  FaultPoints points;  // the service calls of both dialogs and of the messages that OK sent
};

const DialogCase kCases[] = {{"RMS", Function::RMS, {0, 0, 0, 155}},
                             {"Noise", Function::Noise, {0, 0, 0, 182}}};

// The source popup to channel 1, the custom window of 3 s, moving windows, computed data, OK.
constexpr const char* kScript =
    "popup 6 1\npopup 8 9\ntype 4 \"3\"\nclick 1\nclick 10\nclick 15\nclick 1";

struct Outcome {
  bool confirmed = false;
  std::vector<hostkit::SettingRouter::Pending> sent;
  bool confirmedAgain = false;
  std::vector<hostkit::SettingRouter::Pending> sentAgain;
};

bool RunDialog(hostkit::Host& host, std::vector<hostkit::SettingRouter::Pending>& sent) {
  host.dialogs().setScript(hostkit::ParseDialogScript(kScript));
  host.clearDeliveredSettings();
  const bool confirmed = host.settingsDialog(3);
  sent = host.deliveredSettings();
  host.dialogs().clearNotes();
  return confirmed;
}

Outcome RunDialogs(FaultRun& run, Function function) {
  for (const char* name : {"EMG", "ECG", "Out"}) run.doc().addChannel(name);
  run.doc().addStretch(0.001, {std::vector<float>(50, 1.0f)});
  EXPECT_TRUE(run.host().showFunction(3, function));
  Outcome outcome;
  run.Arm();
  outcome.confirmed = RunDialog(run.host(), outcome.sent);
  run.Disarm();
  outcome.confirmedAgain = RunDialog(run.host(), outcome.sentAgain);
  return outcome;
}

bool SameMessages(const std::vector<hostkit::SettingRouter::Pending>& a,
                  const std::vector<hostkit::SettingRouter::Pending>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].channel != b[i].channel || a[i].localCode != b[i].localCode ||
        a[i].value != b[i].value) {
      return false;
    }
  }
  return true;
}

class DialogFaults : public ::testing::TestWithParam<DialogCase> {};

TEST_P(DialogFaults, EveryPointOfBothDialogs) {
  const DialogCase& c = GetParam();
  for (Fault fault : kAllFaults) {
    WalkPoints<Outcome>(
        fault, c.points, [&](FaultRun& run) { return RunDialogs(run, c.function); },
        [&](int, const Outcome& counted, const RunRecord& countedRecord, const Outcome& faulted,
            const RunRecord& record) {
          ASSERT_TRUE(counted.confirmed);
          ASSERT_EQ(fault, Fault::Throw) << "the dialogs neither allocate, fetch nor poll";
          // The last points are those of the messages that OK sent, applied after the dialog.
          if (faulted.confirmed) {
            EXPECT_TRUE(SameMessages(faulted.sent, counted.sent)) << "a message was lost";
          }
          ExpectReportsAfterAThrow(countedRecord, record);
          EXPECT_TRUE(faulted.confirmedAgain);
          EXPECT_TRUE(SameMessages(faulted.sentAgain, counted.sent))
              << "the dialog run again sends other messages";
        });
  }
}

INSTANTIATE_TEST_SUITE_P(BothFunctions, DialogFaults, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
