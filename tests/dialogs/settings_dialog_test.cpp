// The settings dialog of both functions, run through Main1 and Main2 with scripts: what it
// shows when it opens, what each control does, the question on OK, and the messages it sends.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "abi/settings.h"
#include "dialog_fixture.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

INSTANTIATE_TEST_SUITE_P(Functions, BothDialogs, ::testing::Values(kRMSDialog, kNoiseDialog),
                         ::testing::PrintToStringParamName());

// The record is changed before Run, because the dialog reads its settings as it opens. The values
// are chosen to differ from the defaults, so a control that ignores the record is noticed.
TEST_P(BothDialogs, OpensWithTheChannelsNameAndTheRecordsSettings) {
  Set(kSetSource, int16_t(1));
  Set(kSetUseComputed, true);
  Set(kSetWindowChoice, int16_t(4));
  Set(kSetBlockMode, false);
  EXPECT_FALSE(Run("click 2"));
  const hostkit::DialogSnapshot& open = Opening();
  EXPECT_EQ(open.moment, "as shown");
  EXPECT_EQ(open.title, std::string(F().name) + " settings for Out");
  EXPECT_EQ(open.item(3).text.rfind("Out shows the ", 0), 0u) << open.item(3).text;
  EXPECT_THAT(open.item(6).entries, ElementsAre("EMG", "ECG", "Out"));
  EXPECT_EQ(open.item(6).value, 1);
  // Source 1 is not the own channel, which is entry 3; only then is the choice of computed data
  // enabled.
  EXPECT_TRUE(open.item(15).enabled);
  EXPECT_EQ(open.item(14).value, 0);
  EXPECT_EQ(open.item(15).value, 1);
  EXPECT_EQ(open.item(8).value, 4);
  EXPECT_EQ(open.item(8).text, "200 ms") << "the popup shows its menu entry";
  EXPECT_EQ(open.item(10).value, 1);
  EXPECT_EQ(open.item(11).value, 0);
  // Choice 4 is 200 ms, and the rate shown is its reciprocal: 1 / 0.2 s = 5 Hz.
  EXPECT_EQ(DrawnIn(open, F().rateItem), "(5 Hz)");
  ASSERT_EQ(host().dialogs().registrations().size(), 1u);
  const hostkit::DialogRegistration& registration = host().dialogs().registrations()[0];
  EXPECT_EQ(registration.name, F().name);
  EXPECT_EQ(registration.type, FourCharCode("DLOG"));
  EXPECT_EQ(registration.resourceID, F().settingsDialog);
  EXPECT_EQ(registration.second, 0);
  EXPECT_EQ(registration.value, 8);
}

// One state of the document and the label it must lead to; the label's test runs each case for
// both functions.
struct LabelCase {
  const char* name;
  std::vector<double> recorded;  // one stretch of each interval
  double sampling;               // of block -1, 0 for none
  const char* label;
};

// GoogleTest finds this overload by the argument's type and prints the case's name in place of its
// raw bytes.
void PrintTo(const LabelCase& c, std::ostream* out) {
  *out << c.name;
}

class IntervalLabel : public DialogCases<LabelCase> {};

TEST_P(IntervalLabel, NamesTheShortestSampleIntervalWhenOneIsKnown) {
  // Every interval becomes a stretch of its own, since the label has to find the shortest among
  // several stretches.
  for (double interval : C().recorded) doc().addStretch(interval, {{0, 0}, {0, 0}, {0, 0}});
  // A sampling interval of 0 stands for no sampling block, so none is set.
  if (C().sampling > 0) doc().setSamplingBlock(C().sampling);
  EXPECT_FALSE(Run("click 2"));
  EXPECT_EQ(DrawnIn(Opening(), F().labelItem), C().label);
  // The record holds a pointer to the label while the dialog runs; it must be null afterwards so
  // that nobody reads a label that is gone.
  EXPECT_EQ(Record().dialogLabel, nullptr) << "the label lives only while the dialog is open";
}

// Four cases for two functions make eight tests. From 0.001 and 0.0005 s the smaller wins: 0.5 ms,
// or 1 / 0.0005 = 2 kHz. In the last case recorded data take precedence over the sampling block,
// although the block's 2 ms is shorter than 10 ms.
INSTANTIATE_TEST_SUITE_P(
    Cases, IntervalLabel,
    ::testing::Combine(
        ::testing::Values(kRMSDialog, kNoiseDialog),
        ::testing::Values(
            LabelCase{"nothing recorded or sampled",
                      {},
                      0,
                      "The sample interval is not known until data are recorded."},
            LabelCase{"two intervals recorded",
                      {0.001, 0.0005},
                      0,
                      "Shortest sample interval: 0.5 ms (2 kHz)"},
            LabelCase{"about to sample", {}, 0.002, "Shortest sample interval: 2 ms (500 Hz)"},
            LabelCase{"recorded before sampling",
                      {0.01},
                      0.002,
                      "Shortest sample interval: 10 ms (100 Hz)"})),
    CaseName());

TEST_P(BothDialogs, CancelSendsNothingAndAnswersFalse) {
  // The third script changes the source, the kind of data and the kind of window before it
  // cancels, so controls must not write to the record directly.
  for (const char* script : {"click 2", "key escape", "popup 6 1\nclick 15\nclick 10\nclick 2"}) {
    SCOPED_TRACE(script);
    EXPECT_FALSE(Run(script));
    EXPECT_THAT(SentMessages(), IsEmpty());
    // All three runs share one record. It must come through each of them unchanged, which also
    // gives the next script the same start.
    const RecordFields r = Record();
    EXPECT_EQ(r.ownChannel, kOwn);
    EXPECT_EQ(r.sourceChannel, kOwn);
    EXPECT_FALSE(r.useComputed);
    EXPECT_TRUE(r.blockMode);
  }
}

TEST_P(BothDialogs, OkSendsEverySettingInOrderChangedOrNot) {
  for (const char* script : {"click 1", "key return", "key enter"}) {
    SCOPED_TRACE(script);
    EXPECT_TRUE(Run(script));
    // The arguments after the function are source, computed data, window choice, custom length,
    // block mode and, for Noise, the output kind. The custom length of 1.0 is sent even though a
    // preset is chosen.
    EXPECT_EQ(SentMessages(), OkMessages(F(), kOwn, false, 1, 1.0, true));
  }
}

TEST_P(BothDialogs, OkSendsWhatTheControlsShow) {
  const bool noise = F().function == hostkit::Function::Noise;
  // Source 1, computed data, 200 ms and the other kind of window; for Noise the second output kind
  // is added, an item with no effect in the RMS dialog.
  const std::string script = std::string("popup 6 1\nclick 15\npopup 8 4\nclick 10\n") +
                             (noise ? "click 19\n" : "") + "click 1";
  EXPECT_TRUE(Run(script));
  EXPECT_EQ(SentMessages(), OkMessages(F(), 1, true, 4, 1.0, false, noise ? 1 : 0));
  const RecordFields r = Record();
  EXPECT_EQ(r.sourceChannel, 1);
  EXPECT_TRUE(r.useComputed);
  EXPECT_EQ(r.windowChoice, 4);
  // No message carries this value: the module derives it from choice 4. The message for the length
  // still holds the untouched custom length of 1.0.
  EXPECT_EQ(r.windowSeconds, 0.2);
  EXPECT_FALSE(r.blockMode);
  if (noise) {
    EXPECT_EQ(r.outputKind, 1);
  }
}

// One play of OK against a recorded interval: how often the question must come up and whether OK
// stands in the end.
struct QuestionCase {
  const char* name;
  double interval;  // of the one recorded stretch, 0 for none
  const char* script;
  size_t questions;
  bool confirmed;
};

void PrintTo(const QuestionCase& c, std::ostream* out) {
  *out << c.name;
}

class QuestionOnOk : public DialogCases<QuestionCase> {};

TEST_P(QuestionOnOk, AskedWhenTheWindowIsShorterThanTheShortestInterval) {
  // With an interval of 0 no stretch is added, so there is nothing to compare the window with and
  // no question may appear.
  if (C().interval > 0) doc().addStretch(C().interval, {{0, 0}, {0, 0}, {0, 0}});
  EXPECT_EQ(Run(C().script), C().confirmed);
  ASSERT_EQ(host().dialogs().questions().size(), C().questions);
  for (const std::string& question : host().dialogs().questions()) {
    EXPECT_EQ(question.rfind("The chosen window is shorter than the shortest sample interval", 0),
              0u)
        << question;
  }
  // The codes run without a gap from 8193 to the function's last one, so the difference is the
  // number of messages: a last code of 8198 means six. A dialog that was not confirmed sends none.
  EXPECT_EQ(SentMessages().size(), C().confirmed ? F().lastCode - 8192u : 0u);
}

// Only answer 2 returns to the dialog; 3 counts as consent just as 1 does. The comparison is
// strict: choice 2 lasts exactly 0.05 s and passes without a question. The answer is not
// remembered, so a second OK asks again.
INSTANTIATE_TEST_SUITE_P(
    Cases, QuestionOnOk,
    ::testing::Combine(
        ::testing::Values(kRMSDialog, kNoiseDialog),
        ::testing::Values(
            QuestionCase{"answer 2 keeps the dialog open", 0.05, "click 1\nanswer 2\nclick 2", 1,
                         false},
            QuestionCase{"answer 1 lets OK stand", 0.05, "click 1\nanswer 1", 1, true},
            QuestionCase{"any other answer lets OK stand", 0.05, "click 1\nanswer 3", 1, true},
            QuestionCase{"asked again on every OK", 0.05, "click 1\nanswer 2\nkey return\nanswer 1",
                         2, true},
            QuestionCase{"a window as long as the interval", 0.05, "popup 8 2\nclick 1", 0, true},
            QuestionCase{"a shorter interval", 0.0005, "click 1", 0, true},
            QuestionCase{"no interval known", 0, "click 1", 0, true})),
    CaseName());

TEST_P(BothDialogs, TheCheckOnOkTakesTheCustomLengthForChoiceEight) {
  doc().addStretch(0.05, {{0, 0}, {0, 0}, {0, 0}});
  // Choice 8 has no fixed length and takes the custom one. Here that is 0.01 s, shorter than the
  // interval of 0.05 s, so the check must look at this value for the question to appear.
  Set(kSetCustomSeconds, 0.01);
  Set(kSetWindowChoice, int16_t(8));
  EXPECT_TRUE(Run("click 1\nanswer 1"));
  EXPECT_EQ(host().dialogs().questions().size(), 1u);
  EXPECT_EQ(SentMessages(), OkMessages(F(), kOwn, false, 8, 0.01, true));
}

TEST_P(BothDialogs, ComputedDataCanBeChosenOnlyForAnotherSource) {
  // The dialog opens on its own channel, where computed data are disabled. Switching to source 1
  // enables them and selects them, and going back to entry 3 forces raw data again.
  EXPECT_TRUE(Run("click 15\npopup 6 1\npopup 6 3\nclick 1"));
  const auto shots = SnapshotsOf(F().settingsDialog);
  ASSERT_EQ(shots.size(), 5u);
  struct Expected {
    const char* moment;
    bool computedEnabled;
    int16_t raw;
    int16_t computed;
  } expected[] = {
      {"as shown", false, 1, 0},
      {"after line 1 (click 15)", false, 1, 0},  // a disabled item reports nothing
      {"after line 2 (popup 6 1)", true, 0, 1},
      {"after line 3 (popup 6 3)", false, 1, 0},
      {"after line 4 (click 1)", false, 1, 0},
  };
  // The assertion on the size above keeps this loop within the five expected rows.
  for (size_t i = 0; i < shots.size(); ++i) {
    SCOPED_TRACE(expected[i].moment);
    EXPECT_EQ(shots[i].moment, expected[i].moment);
    EXPECT_EQ(shots[i].item(15).enabled, expected[i].computedEnabled);
    EXPECT_EQ(shots[i].item(14).value, expected[i].raw);
    EXPECT_EQ(shots[i].item(15).value, expected[i].computed);
  }
  EXPECT_EQ(host().dialogs().handled()[0].itemHit, 0) << "item 15 was disabled";
  // The last source is the own channel, so computed data must be sent as false even though they
  // were selected in between.
  EXPECT_EQ(SentMessages(), OkMessages(F(), kOwn, false, 1, 1.0, true));
}

// The dialog remembers raw or computed for other sources while the own channel forces raw. In the
// first case raw is chosen for source 1, entry 3 hides that choice, and source 2 brings it back:
// it belongs to other sources in general, not to one. In the third case a click on raw while the
// own channel is selected is not stored, so source 1 still comes up as computed.
TEST_P(BothDialogs, TheRawOrComputedChoiceOfAnotherSourceComesBackWithIt) {
  struct Case {
    const char* name;
    int16_t source;  // when the dialog opens
    bool computed;
    const char* script;
    int16_t raw;  // item 14 at the end
  } cases[] = {
      {"raw chosen for another source", 1, true, "click 14\npopup 6 3\npopup 6 2", 1},
      {"computed chosen for another source", 1, false, "click 15\npopup 6 3\npopup 6 2", 0},
      {"raw clicked on the own channel changes nothing", 3, false, "click 14\npopup 6 1", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one record, and each run ends with OK, which writes to it. Both settings are
    // therefore set anew before every case.
    Set(kSetSource, c.source);
    Set(kSetUseComputed, c.computed);
    EXPECT_TRUE(Run(std::string(c.script) + "\nclick 1"));
    const hostkit::DialogSnapshot& end = Closing();
    EXPECT_EQ(end.item(14).value, c.raw);
    EXPECT_EQ(end.item(15).value, c.raw ? 0 : 1);
    EXPECT_TRUE(end.item(15).enabled);
    // The message says whether computed data are used, so it is the opposite of the raw button's
    // value.
    EXPECT_EQ(SentMessages()[1], (Sent{8194, c.raw == 0}));
  }
}

TEST_P(BothDialogs, TheWindowKindRadioButtonsExcludeEachOther) {
  // Clicking a button that is already on must leave it on, which the first two clicks try; the
  // others switch away and back.
  EXPECT_TRUE(Run("click 10\nclick 10\nclick 11\nclick 10\nclick 1"));
  EXPECT_EQ(Closing().item(10).value, 1);
  EXPECT_EQ(Closing().item(11).value, 0);
  EXPECT_EQ(SentMessages()[4], (Sent{8197, false}));
}

TEST_P(BothDialogs, ACustomLengthConfirmedShowsInThePopupUntilAPresetIsChosen) {
  EXPECT_TRUE(Run("popup 8 9\ntype 4 \"1.5\"\nclick 1\npopup 8 3\nclick 1"));
  const auto shots = SnapshotsOf(F().settingsDialog);
  ASSERT_EQ(shots.size(), 5u);
  EXPECT_EQ(shots[1].moment, "behind dialog " + std::to_string(F().windowDialog));
  const hostkit::DialogSnapshot& custom = shots[2];
  EXPECT_EQ(custom.moment, "after line 1 (popup 8 9)");
  EXPECT_EQ(custom.item(8).value, 9);
  EXPECT_EQ(custom.item(8).text, "1.5 s");
  // 1 / 1.5 s is about 0.67 Hz, which is shown per minute: 60 / 1.5 = 40.
  EXPECT_EQ(DrawnIn(custom, F().rateItem), "(40/Min)");
  const hostkit::DialogSnapshot& preset = shots[3];
  EXPECT_EQ(preset.item(8).value, 3);
  EXPECT_EQ(preset.item(8).text, "100 ms") << "the own text is emptied";
  EXPECT_EQ(DrawnIn(preset, F().rateItem), "(10 Hz)");
  // The choice and the custom length are sent separately: preset 3 decides the window of 0.1 s,
  // while 1.5 s stays available for choice 8.
  EXPECT_EQ(SentMessages(), OkMessages(F(), kOwn, false, 3, 1.5, true));
  EXPECT_EQ(Record().customSeconds, 1.5) << "the typed length is kept even with a preset";
  EXPECT_EQ(Record().windowSeconds, 0.1);
}

TEST_P(BothDialogs, ChoiceNineEndsWithTheCustomLengthInEffect) {
  EXPECT_TRUE(Run("popup 8 9\ntype 4 \"2.5\"\nclick 1\nclick 1"));
  EXPECT_EQ(SentMessages(), OkMessages(F(), kOwn, false, 9, 2.5, true));
  EXPECT_EQ(Record().windowChoice, 9);
  EXPECT_EQ(Record().windowSeconds, 2.5);
}

// Choice 4 is made first so that the popup has something other than the default to return to.
// Cancel, Escape and a custom dialog that cannot be opened must all end in the same state.
TEST_P(BothDialogs, ACustomLengthNotConfirmedPutsThePopupBackOnTheLastChoice) {
  struct Case {
    const char* name;
    const char* script;
    bool refuseWindowDialog;
  } cases[] = {
      {"cancelled", "popup 8 4\npopup 8 9\ntype 4 \"2.5\"\nclick 2\nclick 1", false},
      {"escaped", "popup 8 4\npopup 8 9\nkey escape\nclick 1", false},
      {"not loaded", "popup 8 4\npopup 8 9\nclick 1", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The host refuses to open the custom dialog in this case, so its script has no line meant for
    // that dialog.
    if (c.refuseWindowDialog) host().knobs().refusedDialogs = {F().windowDialog};
    EXPECT_TRUE(Run(c.script));
    EXPECT_EQ(Closing().item(8).value, 4);
    EXPECT_EQ(DrawnIn(Closing(), F().rateItem), "(5 Hz)");
    // The 2.5 typed in the first case must be dropped: the custom length goes out as the 1.0 it
    // was before.
    EXPECT_EQ(SentMessages(), OkMessages(F(), kOwn, false, 4, 1.0, true));
    EXPECT_EQ(SnapshotsOf(F().windowDialog).empty(), c.refuseWindowDialog);
    // The knob outlasts a run, so it is cleared before another case could meet it.
    host().knobs().refusedDialogs.clear();
  }
}

TEST_P(BothDialogs, ChoosingNineAgainRunsTheCustomDialogAgain) {
  Set(kSetCustomSeconds, 2.0);
  Set(kSetWindowChoice, int16_t(9));
  // The popup already stands on 9 when the first line chooses 9. That must still count as a
  // choice, or a custom length could not be edited twice in a row. The second visit confirms
  // without typing and so shows which length it opened with.
  EXPECT_TRUE(Run("popup 8 9\ntype 4 \"0.5\"\nclick 1\npopup 8 9\nclick 1\nclick 1"));
  EXPECT_EQ(Opening().item(8).text, "2 s");
  const auto custom = SnapshotsOf(F().windowDialog);
  ASSERT_FALSE(custom.empty());
  EXPECT_EQ(custom.front().item(4).text, "2");
  EXPECT_EQ(custom.back().item(4).text, "0.5") << "the second run opens on the first's length";
  EXPECT_EQ(SentMessages(), OkMessages(F(), kOwn, false, 9, 0.5, true));
}

TEST_P(BothDialogs, ChoiceEightOpensOnTheRecordsCustomLength) {
  Set(kSetCustomSeconds, 0.25);
  Set(kSetWindowChoice, int16_t(8));
  EXPECT_TRUE(Run("click 1"));
  EXPECT_EQ(Opening().item(8).value, 8);
  // Unlike choice 9, which shows its length as "2 s", choice 8 keeps the menu's own wording,
  // though its 0.25 s is in effect and gives the rate of 4 Hz.
  EXPECT_EQ(Opening().item(8).text, "Last custom length") << "no text of its own is set";
  EXPECT_EQ(DrawnIn(Opening(), F().rateItem), "(4 Hz)");
  EXPECT_EQ(SentMessages(), OkMessages(F(), kOwn, false, 8, 0.25, true));
}

class NoiseDialog : public DialogHostTest {
 protected:
  NoiseDialog() : DialogHostTest(kNoiseDialog) {}
};

TEST_F(NoiseDialog, TheOutputKindRadioButtonsShowAndSendTheKind) {
  // The record starts with kind 1, so item 19 must be on at first and the final click on 18 is a
  // real change.
  Set(8198, int16_t(1));
  EXPECT_TRUE(Run("click 18\nclick 19\nclick 18\nclick 1"));
  EXPECT_EQ(Opening().item(18).value, 0);
  EXPECT_EQ(Opening().item(19).value, 1);
  EXPECT_EQ(Closing().item(18).value, 1);
  EXPECT_EQ(Closing().item(19).value, 0);
  EXPECT_EQ(SentMessages(), OkMessages(F(), kOwn, false, 1, 1.0, true, 0));
  EXPECT_EQ(Record().outputKind, 0);
}

class RMSDialog : public DialogHostTest {
 protected:
  RMSDialog() : DialogHostTest(kRMSDialog) {}
};

// Items 17 to 19 have no meaning for RMS although the dialog contains them. The messages must
// equal those of an untouched dialog, with no output kind among them.
TEST_F(RMSDialog, ClicksOnItemsEighteenAndNineteenDoNothing) {
  EXPECT_TRUE(Run("click 18\nclick 19\nclick 17\nclick 1"));
  EXPECT_EQ(SentMessages(), OkMessages(F(), kOwn, false, 1, 1.0, true));
}

}  // namespace
