// The settings dialogs' modal filter: it pops up the window menu itself from a click in item 8
// and hands every other event to the host's standard filter unchanged.
#include <gtest/gtest.h>

#include "dialog_fixture.h"

namespace {

// Runs the filter tests for both functions and converts item 8 to the coordinates in which the
// menu is popped up.
class WindowPopup : public BothDialogs {
 protected:
  // Item 8's rectangle in global coordinates.
  Rect GlobalRectOfItem8() {
    // Snapshots give item rectangles relative to the window. They exist only after a Run, so this
    // helper must be called after one.
    Rect rect = Opening().item(8).rect;
    // The dialogs open where their resources put them: the settings dialogs at (60, 80).
    constexpr int16_t kTop = 60;
    constexpr int16_t kLeft = 80;
    // The item's corner at (172, 136) becomes (232, 216) on the screen. The sums are of type int,
    // and the casts are needed because braces refuse to narrow them.
    return {int16_t(rect.top + kTop), int16_t(rect.left + kLeft), int16_t(rect.bottom + kTop),
            int16_t(rect.right + kLeft)};
  }
};

INSTANTIATE_TEST_SUITE_P(Functions, WindowPopup, ::testing::Values(kRMSDialog, kNoiseDialog),
                         ::testing::PrintToStringParamName());

TEST_P(WindowPopup, OpensOnTheCurrentChoiceAtTheItem) {
  // Message 8195 sets the window choice in the record, so the menu should open on entry 5 and not
  // on the default.
  Set(8195, int16_t(5));
  EXPECT_FALSE(Run("popup 8 2\nclick 2"));
  ASSERT_EQ(host().dialogs().popUps().size(), 1u);
  const hostkit::PopUpRecord& popUp = host().dialogs().popUps()[0];
  const Rect global = GlobalRectOfItem8();
  EXPECT_EQ(popUp.where.v, global.top);
  EXPECT_EQ(popUp.where.h, global.left);
  EXPECT_EQ(popUp.openOn, 5);
  EXPECT_EQ(popUp.chosen, 2);
}

TEST_P(WindowPopup, AChoiceReportsItemEightAndMovesTheCheckMarkOnlyWhenItChanges) {
  EXPECT_FALSE(Run("popup 8 4\npopup 8 4\npopup 8 6\nclick 2"));
  const auto shots = SnapshotsOf(F().settingsDialog);
  // One snapshot as the dialog opens and one after each of the four lines; shots[n] therefore
  // shows the state after line n.
  ASSERT_EQ(shots.size(), 5u);
  const std::vector<bool> none(9, false);
  std::vector<bool> onFour = none;
  // The marks count from 0 and the menu entries from 1, so entry 4 is at index 3.
  onFour[3] = true;
  std::vector<bool> onSix = none;
  onSix[5] = true;
  std::vector<bool> onOne = none;
  onOne[0] = true;
  EXPECT_EQ(shots[0].item(8).checked, onOne) << "the choice in effect is marked when it opens";
  EXPECT_EQ(shots[1].item(8).checked, onFour);
  EXPECT_EQ(shots[2].item(8).checked, onFour) << "the same choice leaves the marks alone";
  EXPECT_EQ(shots[3].item(8).checked, onSix);
  EXPECT_EQ(shots[3].item(8).value, 6);
  const auto& handled = host().dialogs().handled();
  ASSERT_EQ(handled.size(), 4u);
  for (size_t i = 0; i < 3; ++i) {
    // Choosing the same entry again still reports item 8; only the marks stay as they were.
    EXPECT_EQ(handled[i].itemHit, 8);
    EXPECT_TRUE(handled[i].byFilter);
  }
  EXPECT_EQ(host().dialogs().standardFilterEvents().size(), 1u) << "only the Cancel click";
}

TEST_P(WindowPopup, ACancelledCustomLengthPutsTheMarkBackWithTheChoice) {
  // Escape closes the custom dialog opened by choice 9. Value and check mark must both return to
  // 3, otherwise the menu would mark an entry that is not in effect.
  EXPECT_FALSE(Run("popup 8 3\npopup 8 9\nkey escape\nclick 2"));
  const auto shots = SnapshotsOf(F().settingsDialog);
  ASSERT_FALSE(shots.empty());
  std::vector<bool> onThree(9, false);
  onThree[2] = true;
  EXPECT_EQ(shots.back().item(8).value, 3);
  EXPECT_EQ(shots.back().item(8).checked, onThree);
}

TEST_P(WindowPopup, AClickReleasedOutsideTheMenuChangesNothingAndReportsNoItem) {
  EXPECT_FALSE(Run("popup 8 3\npopup 8 none\nclick 8\nclick 2"));
  const auto shots = SnapshotsOf(F().settingsDialog);
  ASSERT_EQ(shots.size(), 5u);
  // Snapshots 2 and 3 follow the two clicks without a choice and must equal snapshot 1. The rate
  // stays at 1 / 0.1 s = 10 Hz.
  for (size_t i = 2; i < 4; ++i) {
    EXPECT_EQ(shots[i].item(8).value, 3);
    EXPECT_EQ(shots[i].item(8).checked, shots[1].item(8).checked);
    EXPECT_EQ(DrawnIn(shots[i], F().rateItem), "(10 Hz)");
  }
  const auto& handled = host().dialogs().handled();
  ASSERT_EQ(handled.size(), 4u);
  // Item 0 with byFilter set means that the filter dealt with the event itself but has no item to
  // report, so the dialog's loop has nothing to act on.
  EXPECT_EQ(handled[1].itemHit, 0);
  EXPECT_TRUE(handled[1].byFilter);
  EXPECT_EQ(handled[2].itemHit, 0) << "a click alone leaves the menu without a choice";
  EXPECT_TRUE(handled[2].byFilter);
}

TEST_P(WindowPopup, AClickAnywhereInTheItemPopsTheMenuUp) {
  // Item 8 covers (172, 136) to (192, 286): its top left corner and its last pixel are in it,
  // its right edge is not.
  EXPECT_FALSE(Run("click-at 136 172\nclick-at 285 191\nclick-at 286 191\nclick 2"));
  const Rect item8 = Opening().item(8).rect;
  ASSERT_EQ(item8.top, 172);
  ASSERT_EQ(item8.left, 136);
  ASSERT_EQ(item8.bottom, 192);
  ASSERT_EQ(item8.right, 286);
  EXPECT_EQ(host().dialogs().popUps().size(), 2u);
}

TEST_P(WindowPopup, OtherEventsReachTheStandardFilterUnchanged) {
  EXPECT_FALSE(Run("click 10\nkey \"x\"\nupdate\npopup 8 2\npopup 6 1\nclick 2"));
  const auto& events = host().dialogs().standardFilterEvents();
  // The standard filter's list leaves out the window popup's click, while handled() lists all six.
  // From the fourth line on, the indexes of the two differ by one.
  ASSERT_EQ(events.size(), 5u) << "all but the click in the window popup";
  const auto& handled = host().dialogs().handled();
  ASSERT_EQ(handled.size(), 6u);

  const Rect radio = Opening().item(10).rect;
  EXPECT_EQ(events[0].what, mouseDown);
  // The script clicks the middle of the item, and the event carries global coordinates; 60 and 80
  // are the window's offsets.
  EXPECT_EQ(events[0].where.v, (radio.top + radio.bottom) / 2 + 60);
  EXPECT_EQ(events[0].where.h, (radio.left + radio.right) / 2 + 80);
  EXPECT_EQ(handled[0].itemHit, 10) << "the click reports the radio button";
  EXPECT_FALSE(handled[0].byFilter);

  EXPECT_EQ(events[1].what, keyDown);
  // The low byte of a key event's message holds the character code.
  EXPECT_EQ(events[1].message & 0xFF, uint32_t('x'));
  EXPECT_EQ(handled[1].itemHit, 0);
  EXPECT_EQ(events[2].what, updateEvt);
  EXPECT_EQ(handled[2].itemHit, 0);

  EXPECT_EQ(events[3].what, mouseDown) << "the source popup is the host's to track";
  EXPECT_EQ(handled[4].itemHit, 6);
  EXPECT_FALSE(handled[4].byFilter);
  EXPECT_EQ(Closing().item(6).value, 1);
}

TEST_P(WindowPopup, TheSourcePopupLeftWithoutAChoiceReportsNothing) {
  EXPECT_TRUE(Run("popup 6 none\nclick 1"));
  EXPECT_EQ(host().dialogs().handled()[0].itemHit, 0);
  // The popup keeps entry 3, the dialog's own channel, on which it opened.
  EXPECT_EQ(Closing().item(6).value, 3);
}

}  // namespace
