// The settings dialog of one function, run through the real module by the reference host with
// a dialog script. The document has three channels; channel 3 shows the function. At the end
// of every test the contract checks and the runner's notes must be empty, and the toolbox must
// hold no dialog, filter descriptor or saved theme state more than before.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>
#include <vector>

#include "hostkit/dialog_script.h"
#include "hostkit/error.h"
#include "module_host.h"
#include "noise/noise_settings.h"
#include "rms/rms_settings.h"
#include "toolbox/appearance.h"
#include "toolbox/dialogs.h"

// What the two functions' dialogs differ in, as far as the tests see it.
struct DialogFunction {
  hostkit::Function function;
  const char* name;
  int16_t settingsDialog;
  int16_t windowDialog;
  int16_t labelItem;
  int16_t rateItem;
  uint16_t lastCode;  // of the messages sent on OK, from 8193
};

inline constexpr DialogFunction kRMSDialog{hostkit::Function::RMS, "RMS", 3910, 3911, 18, 19, 8197};
inline constexpr DialogFunction kNoiseDialog{
    hostkit::Function::Noise, "Noise", 3802, 3803, 17, 25, 8198};

inline void PrintTo(const DialogFunction& f, std::ostream* out) {
  *out << f.name;
}

// A setting message as the host delivered it back to the function.
struct Sent {
  uint16_t code;
  hostkit::SettingValue value;
  bool operator==(const Sent&) const = default;
};

inline void PrintTo(const Sent& sent, std::ostream* out) {
  *out << sent.code << " with ";
  std::visit([out](auto value) { *out << +value; }, sent.value);
}

// What OK sends, in order: every setting of the function, changed or not.
inline std::vector<Sent> OkMessages(const DialogFunction& f, int16_t source, bool computed,
                                    int16_t choice, double customSeconds, bool blocks,
                                    int16_t outputKind = 0) {
  std::vector<Sent> sent = {
      {8193, source}, {8194, computed}, {8195, choice}, {8196, customSeconds}, {8197, blocks}};
  if (f.lastCode == 8198) sent.push_back({8198, outputKind});
  return sent;
}

// The fields of the settings record that both functions have, and Noise's output kind.
struct RecordFields {
  int16_t ownChannel;
  int16_t sourceChannel;
  int16_t windowChoice;
  bool blockMode;
  bool useComputed;
  double windowSeconds;
  double customSeconds;
  double dialogSeconds;
  const Str255* dialogLabel;
  int16_t outputKind;  // Noise only
};

class DialogHostTest : public ModuleHostTest {
 protected:
  static constexpr int16_t kOwn = 3;

  explicit DialogHostTest(const DialogFunction& function) : f_(function) {
    for (const char* name : {"EMG", "ECG", "Out"}) doc().addChannel(name);
    EXPECT_TRUE(host().showFunction(kOwn, f_.function));
    dialogsBefore_ = LiveDialogCount();
    themeStatesBefore_ = LiveThemeDrawingStateCount();
    filtersBefore_ = GetModalFilterCounts();
  }

  void TearDown() override {
    for (const std::string& note : host().dialogs().notes()) ADD_FAILURE() << "note: " << note;
    EXPECT_EQ(LiveDialogCount(), dialogsBefore_) << "dialogs left";
    EXPECT_EQ(LiveThemeDrawingStateCount(), themeStatesBefore_) << "saved theme states left";
    const ModalFilterCounts filters = GetModalFilterCounts();
    EXPECT_EQ(filters.created - filtersBefore_.created, filters.disposed - filtersBefore_.disposed)
        << "filter descriptors left";
    EXPECT_EQ(filters.refusedDisposals, filtersBefore_.refusedDisposals);
    EXPECT_EQ(filters.refusedInvocations, filtersBefore_.refusedInvocations);
    ModuleHostTest::TearDown();
  }

  const DialogFunction& F() const { return f_; }

  // Runs the settings dialog of the own channel with the script; answers the dialog's answer.
  bool Run(std::string_view script) {
    host().dialogs().setScript(hostkit::ParseDialogScript(script));
    host().dialogs().clearRecords();
    host().clearDeliveredSettings();
    return host().settingsDialog(kOwn);
  }

  // Answers whether a note containing text was taken, and forgets the notes that do.
  bool TookNote(const std::string& text) {
    const std::vector<std::string> notes = host().dialogs().notes();
    host().dialogs().clearNotes();
    bool found = false;
    for (const std::string& note : notes) {
      if (note.find(text) != std::string::npos) {
        found = true;
      } else {
        host().dialogs().note(note);
      }
    }
    return found;
  }

  RecordFields Record() {
    Handle settings = SettingsOf(kOwn);
    if (f_.function == hostkit::Function::RMS) {
      const auto& r = *reinterpret_cast<RMSSettings*>(*settings);
      return {
          r.ownChannel,    r.sourceChannel, r.windowChoice,  bool(r.blockMode), bool(r.useComputed),
          r.windowSeconds, r.customSeconds, r.dialogSeconds, r.dialogLabel,     0};
    }
    const auto& r = *reinterpret_cast<NoiseSettings*>(*settings);
    return {r.ownChannel,        r.sourceChannel, r.windowChoice,  bool(r.blockMode),
            bool(r.useComputed), r.windowSeconds, r.customSeconds, r.dialogSeconds,
            r.dialogLabel,       r.outputKind};
  }

  // The setting messages that the last run sent, each for the own channel.
  std::vector<Sent> SentMessages() {
    std::vector<Sent> sent;
    for (const auto& message : host().deliveredSettings()) {
      EXPECT_EQ(message.channel, kOwn);
      sent.push_back({message.localCode, message.value});
    }
    return sent;
  }

  // Sets a setting of the own channel as a message from the host.
  void Set(uint16_t code, hostkit::SettingValue value) { host().applySetting(kOwn, code, value); }

  // The snapshots of a dialog, in order.
  std::vector<hostkit::DialogSnapshot> SnapshotsOf(int16_t dialogID) {
    std::vector<hostkit::DialogSnapshot> found;
    for (const auto& snapshot : host().dialogs().snapshots()) {
      if (snapshot.dialogID == dialogID) found.push_back(snapshot);
    }
    return found;
  }

  // The settings dialog as it was at its last moment, and at its first.
  const hostkit::DialogSnapshot& Closing() {
    return host().dialogs().lastSnapshot(f_.settingsDialog);
  }
  const hostkit::DialogSnapshot& Opening() {
    for (const auto& snapshot : host().dialogs().snapshots()) {
      if (snapshot.dialogID == f_.settingsDialog) return snapshot;
    }
    throw hostkit::HostError("the settings dialog was never shown");
  }

  // The texts drawn in an item of a snapshot, joined (MacRoman).
  static std::string DrawnIn(const hostkit::DialogSnapshot& snapshot, int16_t item) {
    std::string text;
    for (const TextOperation& line : snapshot.textsIn(item)) {
      text += (text.empty() ? "" : " ") + line.text;
    }
    return text;
  }

 private:
  DialogFunction f_;
  int32_t dialogsBefore_ = 0;
  int32_t themeStatesBefore_ = 0;
  ModalFilterCounts filtersBefore_{};
};

// The tests that hold for both functions' dialogs.
class BothDialogs : public DialogHostTest, public ::testing::WithParamInterface<DialogFunction> {
 protected:
  BothDialogs() : DialogHostTest(GetParam()) {}
};

// A table of cases, each a test of its own for both functions (cases that need a document of
// their own). Case has a member name.
template <typename Case>
class DialogCases : public DialogHostTest,
                    public ::testing::WithParamInterface<std::tuple<DialogFunction, Case>> {
 protected:
  DialogCases() : DialogHostTest(std::get<0>(this->GetParam())) {}
  const Case& C() const { return std::get<1>(this->GetParam()); }
};

// "RMS_answer_2_keeps_the_dialog_open".
struct CaseName {
  template <typename Param>
  std::string operator()(const ::testing::TestParamInfo<Param>& info) const {
    std::string name = std::string(std::get<0>(info.param).name) + "_";
    for (char c : std::string(std::get<1>(info.param).name)) {
      name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
    return name;
  }
};
