// The custom window-length dialog, opened from choice 9 of both functions' settings dialogs:
// what it shows, how typing is corrected and clamped, and what OK and Cancel leave.
#include <gtest/gtest.h>

#include "abi/settings.h"
#include "dialog_fixture.h"
#include "toolbox/sound.h"

namespace {

// The cases run for both settings dialogs. In each script popup 8 9 opens the length dialog on top
// of the settings dialog, so the last two steps close the length dialog first and the settings
// dialog second.
class CustomLength : public BothDialogs {};

INSTANTIATE_TEST_SUITE_P(Functions, CustomLength, ::testing::Values(kRMSDialog, kNoiseDialog),
                         ::testing::PrintToStringParamName());

// The control look of an item in a snapshot's drawing.
const ControlLook* LookOf(const hostkit::DialogSnapshot& snapshot, int16_t item) {
  const Rect& rect = snapshot.item(item).rect;
  for (const CanvasOperation& operation : snapshot.drawing) {
    const auto* control = std::get_if<ControlOperation>(&operation);
    // Items and drawing operations are matched by the top left corner of their rectangles, and the
    // first control found there counts. An item that was not drawn as a control gives nullptr, so
    // a caller must check the result before reading the look.
    if (control && control->look.rect.top == rect.top && control->look.rect.left == rect.left) {
      return &control->look;
    }
  }
  return nullptr;
}

TEST_P(CustomLength, OpensOnTheLengthBeingEditedSelectedWithItsRate) {
  Set(kSetCustomSeconds, 0.123456);
  EXPECT_TRUE(Run("popup 8 9\nclick 1\nclick 1"));
  const auto shots = SnapshotsOf(F().windowDialog);
  ASSERT_FALSE(shots.empty());
  const hostkit::DialogSnapshot& open = shots.front();
  EXPECT_EQ(open.moment, "as shown");
  EXPECT_TRUE(open.active);
  EXPECT_EQ(open.item(4).text, "0.12346") << "five digits";
  // The rate is the reciprocal of the length: 1 / 0.12346 is about 8.0998, which rounds to 8.1.
  EXPECT_EQ(open.item(7).text, "(8.1 Hz)");
  EXPECT_FALSE(open.item(6).shown) << "the note is drawn by item 8";
  EXPECT_EQ(open.focus, 4);
  const ControlLook* edit = LookOf(open, 4);
  ASSERT_NE(edit, nullptr);
  EXPECT_TRUE(edit->focused);
  EXPECT_EQ(edit->selectionStart, 0);
  EXPECT_EQ(edit->selectionEnd, 7) << "the whole text is selected";
  // OK at once stores the shown text's length again.
  EXPECT_EQ(SentMessages(), OkMessages(F(), kOwn, false, 9, 0.12346, true));
}

struct TypingCase {
  const char* name;
  const char* typed;
  int32_t beeps;
  const char* textAfter;  // of item 4 once typed
  const char* rateAfter;  // item 7
  double stored;          // the length OK sends
};

void PrintTo(const TypingCase& c, std::ostream* out) {
  *out << c.name;
}

class Typing : public DialogCases<TypingCase> {};

TEST_P(Typing, CorrectsBelowTheLimitAtOnceAndClampsOnOk) {
  // Only the growth of the beep count during this run matters, since earlier cases may have beeped
  // too.
  const int32_t beeps = SysBeepCount();
  EXPECT_TRUE(Run(std::string("popup 8 9\ntype 4 \"") + C().typed + "\"\nclick 1\nclick 1"));
  EXPECT_EQ(SysBeepCount() - beeps, C().beeps);
  const auto shots = SnapshotsOf(F().windowDialog);
  // Snapshot 0 shows the dialog as it opened, snapshot 1 its state right after the typing and
  // before OK clamps anything. The assertion keeps shots[1] from being read out of a shorter list.
  ASSERT_GE(shots.size(), 2u);
  const hostkit::DialogSnapshot& typed = shots[1];
  EXPECT_EQ(typed.moment, std::string("after line 2 (type 4 \"") + C().typed + "\")");
  EXPECT_EQ(typed.item(4).text, C().textAfter);
  EXPECT_EQ(typed.item(7).text, C().rateAfter);
  EXPECT_EQ(SentMessages(), OkMessages(F(), kOwn, false, 9, C().stored, true));
  EXPECT_EQ(Record().windowSeconds, C().stored);
}

// Only a positive length below 0.00001 s is rewritten, with a beep, while typing. Zero, a negative
// number, text and an empty field stay as typed until OK stores 0.00001, and 5000 stays until OK
// stores 3600. The rate already follows the clamped length: 2.5 s gives 60 / 2.5 = 24 per minute,
// 5000 s counts as 3600 s and gives 1 per hour, and 0.00001 s gives 100 kHz.
INSTANTIATE_TEST_SUITE_P(
    Cases, Typing,
    ::testing::Combine(
        ::testing::Values(kRMSDialog, kNoiseDialog),
        ::testing::Values(TypingCase{"a length", "2.5", 0, "2.5", "(24/Min)", 2.5},
                          TypingCase{"below the limit", "0.000001", 1, "0.00001", "(100 kHz)",
                                     0.00001},
                          TypingCase{"the limit", "0.00001", 0, "0.00001", "(100 kHz)", 0.00001},
                          TypingCase{"zero", "0", 0, "0", "(100 kHz)", 0.00001},
                          TypingCase{"negative", "-3", 0, "-3", "(100 kHz)", 0.00001},
                          TypingCase{"above the limit", "5000", 0, "5000", "(1/Hr)", 3600},
                          TypingCase{"the upper limit", "3600", 0, "3600", "(1/Hr)", 3600},
                          TypingCase{"not a number", "abc", 0, "abc", "(100 kHz)", 0.00001},
                          TypingCase{"nothing", "", 0, "", "(100 kHz)", 0.00001})),
    CaseName());

TEST_P(CustomLength, OkReadsTheTextAgainRatherThanTheLastRate) {
  // The text is corrected while typing, then typed on: OK takes what it says at the end.
  EXPECT_TRUE(Run("popup 8 9\ntype 4 \"0.000001\"\nkey \"5\"\nclick 1\nclick 1"));
  // The typed 0.000001 has become 0.00001, and the 5 lands behind it. The result, 0.000015, is
  // above the limit and is not corrected again.
  EXPECT_EQ(SnapshotsOf(F().windowDialog).back().item(4).text, "0.000015");
  EXPECT_EQ(SentMessages()[3], (Sent{8196, 0.000015}));
}

TEST_P(CustomLength, CancelLeavesTheLengthBeingEdited) {
  Set(kSetCustomSeconds, 0.25);
  for (const char* cancel : {"click 2", "key escape"}) {
    SCOPED_TRACE(cancel);
    // The cancelling step closes only the length dialog. The last click confirms the settings
    // dialog, so messages are still sent.
    EXPECT_TRUE(Run(std::string("popup 8 9\ntype 4 \"2.5\"\n") + cancel + "\nclick 1"));
    EXPECT_EQ(Record().dialogSeconds, 0.25);
    // The window choice sent is 1 and not 9: cancelling also takes back the choice that opened the
    // dialog.
    EXPECT_EQ(SentMessages(), OkMessages(F(), kOwn, false, 1, 0.25, true));
  }
}

TEST_P(CustomLength, ReturnConfirmsTheTypedLength) {
  EXPECT_TRUE(Run("popup 8 9\ntype 4 \"0.75\"\nkey return\nkey return"));
  EXPECT_EQ(SentMessages(), OkMessages(F(), kOwn, false, 9, 0.75, true));
}

TEST_P(CustomLength, KeysEditTheFocusedLengthAndTheRateFollows) {
  EXPECT_TRUE(Run("popup 8 9\nkey \"7\"\nkey \"0\"\nkey backspace\nclick 1\nclick 1"));
  const auto shots = SnapshotsOf(F().windowDialog);
  // One snapshot comes from the opening, one from each of the three keys and one from the OK that
  // closes the dialog, so indices 1 to 3 follow the keys.
  ASSERT_EQ(shots.size(), 5u);
  EXPECT_EQ(shots[1].item(4).text, "7") << "the selected text is typed over";
  // 60 / 7 is 8.571, shown as 8.57 per minute.
  EXPECT_EQ(shots[1].item(7).text, "(8.57/Min)");
  EXPECT_EQ(shots[2].item(4).text, "70");
  EXPECT_EQ(shots[3].item(4).text, "7");
  EXPECT_EQ(SentMessages()[3], (Sent{8196, 7.0}));
}

TEST_P(CustomLength, TabSelectsTheWholeLengthAgain) {
  // Without the new selection the 3 would be added behind the 7 and give 73.
  EXPECT_TRUE(Run("popup 8 9\nkey \"7\"\nkey tab\nkey \"3\"\nclick 1\nclick 1"));
  EXPECT_EQ(SnapshotsOf(F().windowDialog).back().item(4).text, "3");
  EXPECT_EQ(SentMessages()[3], (Sent{8196, 3.0}));
}

}  // namespace
