// The module's drawing procedures as the recording canvas saw them: the label, the rate, the
// Noise explanation and the custom dialog's note, each in its font, place and colour, and the
// port left with font 0 at size 0, the clip on the whole window and the theme colour restored.
#include <gtest/gtest.h>

#include <algorithm>

#include "abi/settings.h"
#include "dialog_fixture.h"

namespace {

// Runs each drawing test for both functions and adds a way to make saving the theme state fail.
class ItemDrawing : public BothDialogs {
 protected:
  void TearDown() override {
    // The error is set through a free function, not through the fixture, so it is taken back here.
    // That also happens after a failed assertion, and later tests do not inherit it.
    SetThemeDrawingStateError(noErr);
    BothDialogs::TearDown();
  }
};

INSTANTIATE_TEST_SUITE_P(Functions, ItemDrawing, ::testing::Values(kRMSDialog, kNoiseDialog),
                         ::testing::PrintToStringParamName());

// The inactive colour that is expected behind another dialog; each component is about half of the
// 16-bit range.
constexpr RGBColor kGrey = {0x7F7F, 0x7F7F, 0x7F7F};

bool SameRect(const Rect& a, const Rect& b) {
  return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

// The index of the first text operation drawn inside rect, or the drawing's size.
size_t FirstTextIn(const std::vector<CanvasOperation>& drawing, const Rect& rect) {
  for (size_t i = 0; i < drawing.size(); ++i) {
    const auto* text = std::get_if<TextOperation>(&drawing[i]);
    // The text's box must lie wholly inside the rectangle, shared edges included; a text that only
    // overlaps it is passed over.
    if (text && text->box.top >= rect.top && text->box.bottom <= rect.bottom &&
        text->box.left >= rect.left && text->box.right <= rect.right) {
      return i;
    }
  }
  return drawing.size();
}

TEST_P(ItemDrawing, TheLabelIsCentredInTheSmallFont) {
  EXPECT_FALSE(Run("click 2"));
  const auto texts = Opening().textsIn(F().labelItem);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].justification, 1);
  // Font 1 at size 9 is the small font of these tests, and the justification of 1 above stands for
  // centred.
  EXPECT_EQ(texts[0].style, (TextStyle{1, 9, kBlackColor}));
}

// The drawing must hold three operations in a row: clip to the item, draw the rate, clip back to
// the window. The test finds the text first and then looks at its two neighbours.
TEST_P(ItemDrawing, TheRateIsClippedToItsItemAndTheClipGoesBackToTheWholeWindow) {
  EXPECT_FALSE(Run("click 2"));
  const hostkit::DialogSnapshot& open = Opening();
  const Rect rate = open.item(F().rateItem).rect;
  const std::vector<CanvasOperation>& drawing = open.drawing;
  const size_t at = FirstTextIn(drawing, rate);
  // Without a match the index equals the drawing's size, and reading at it would run past the end;
  // the assertion stops the test first.
  ASSERT_LT(at, drawing.size());
  EXPECT_EQ(std::get<TextOperation>(drawing[at]).style, (TextStyle{1, 9, kBlackColor}));
  EXPECT_EQ(std::get<TextOperation>(drawing[at]).justification, 0);
  const auto* before = std::get_if<ClipOperation>(&drawing[at - 1]);
  ASSERT_NE(before, nullptr);
  EXPECT_TRUE(SameRect(before->clip, rate));
  const auto* after = std::get_if<ClipOperation>(&drawing[at + 1]);
  ASSERT_NE(after, nullptr);
  // The second operation of a drawing is the window's frame. Its content rectangle is in local
  // coordinates, hence the top left corner at 0, 0.
  const Rect& window = std::get<WindowFrameOperation>(drawing[1]).look.content;
  EXPECT_TRUE(SameRect(after->clip, window));
  EXPECT_EQ(window.top, 0);
  EXPECT_EQ(window.left, 0);

  // RMS erases the rate before drawing it; Noise draws over it.
  bool erased = false;
  // Only operations before the text are searched, since an erase after it would wipe the rate out.
  for (size_t i = 0; i < at; ++i) {
    const auto* erase = std::get_if<EraseOperation>(&drawing[i]);
    erased = erased || (erase && SameRect(erase->rect, rate));
  }
  EXPECT_EQ(erased, F().function == hostkit::Function::RMS);
}

TEST_P(ItemDrawing, TheLastClipOfEveryDrawingIsTheWholeWindow) {
  // The script passes through both dialogs, so the snapshots include the settings dialog, its
  // state behind the custom dialog, and the custom dialog itself.
  EXPECT_TRUE(Run("popup 8 9\ntype 4 \"3\"\nclick 1\npopup 8 2\nclick 1"));
  for (const hostkit::DialogSnapshot& snapshot : host().dialogs().snapshots()) {
    SCOPED_TRACE(snapshot.moment);
    const Rect& window = std::get<WindowFrameOperation>(snapshot.drawing[1]).look.content;
    const ClipOperation* last = nullptr;
    for (const CanvasOperation& operation : snapshot.drawing) {
      // Each clip overwrites the one before, so the pointer ends on the last. An item that left
      // its own clip behind would show up here.
      if (const auto* clip = std::get_if<ClipOperation>(&operation)) last = clip;
    }
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(SameRect(last->clip, window));
  }
}

TEST_P(ItemDrawing, TheCustomDialogsNoteIsItsHiddenTextWrappedInTheSmallFont) {
  EXPECT_TRUE(Run("popup 8 9\nclick 1\nclick 1"));
  const auto shots = SnapshotsOf(F().windowDialog);
  ASSERT_FALSE(shots.empty());
  const hostkit::DialogSnapshot& open = shots.front();
  const auto lines = open.textsIn(8);
  ASSERT_GT(lines.size(), 1u) << "the note is wrapped";
  std::string joined;
  for (const TextOperation& line : lines) {
    EXPECT_EQ(line.style, (TextStyle{1, 9, kBlackColor}));
    // The wrapped lines are joined with one space each. Equality with the hidden item 6 then shows
    // that wrapping lost, doubled or reordered no word.
    joined += (joined.empty() ? "" : " ") + line.text;
  }
  EXPECT_EQ(joined, open.item(6).text);
}

TEST_P(ItemDrawing, BehindTheCustomDialogTheTextsAreInTheInactiveColour) {
  EXPECT_TRUE(Run("popup 8 9\nclick 1\nclick 1"));
  const auto shots = SnapshotsOf(F().settingsDialog);
  // The moment's name picks the one state in which the settings dialog is drawn while the custom
  // dialog stands before it.
  const auto behind = std::find_if(shots.begin(), shots.end(), [&](const auto& snapshot) {
    return snapshot.moment == "behind dialog " + std::to_string(F().windowDialog);
  });
  ASSERT_NE(behind, shots.end());
  EXPECT_FALSE(behind->active);
  for (int16_t item : {F().labelItem, F().rateItem}) {
    const auto texts = behind->textsIn(item);
    ASSERT_FALSE(texts.empty()) << item;
    EXPECT_EQ(texts[0].style.color, kGrey) << item;
  }
  // Once the custom dialog has closed, the same label must be black again, so the grey does not
  // stick.
  EXPECT_EQ(Closing().textsIn(F().labelItem)[0].style.color, kBlackColor);
}

TEST_P(ItemDrawing, WithoutASavedThemeStateItemsAreDrawnInThePortsColour) {
  // With this error the theme state cannot be saved, and the items must then be drawn without
  // setting a theme colour that could not be restored.
  SetThemeDrawingStateError(memFullErr);
  EXPECT_TRUE(Run("popup 8 9\nclick 1\nclick 1"));
  const auto shots = SnapshotsOf(F().settingsDialog);
  for (const hostkit::DialogSnapshot& snapshot : shots) {
    SCOPED_TRACE(snapshot.moment);
    const auto texts = snapshot.textsIn(F().labelItem);
    // The failed save must not suppress the label: one text is expected in every snapshot, the one
    // behind the custom dialog included.
    ASSERT_EQ(texts.size(), 1u) << "still drawn";
    EXPECT_EQ(texts[0].style.color, kBlackColor) << "no theme colour, even behind";
  }
}

class NoiseDrawing : public DialogHostTest {
 protected:
  NoiseDrawing() : DialogHostTest(kNoiseDialog) {}
};

// Item 23 is drawn in the port's own font, so its style tells whether the label drawn before it
// put font and size back to 0.
TEST_F(NoiseDrawing, TheExplanationIsStringFiveInThePortsFont) {
  EXPECT_FALSE(Run("click 2"));
  const auto lines = Opening().textsIn(23);
  ASSERT_GT(lines.size(), 1u);
  std::string joined;
  for (const TextOperation& line : lines) {
    EXPECT_EQ(line.style, (TextStyle{0, 0, kBlackColor})) << "the label before left font 0, size 0";
    EXPECT_EQ(line.justification, 0);
    joined += (joined.empty() ? "" : " ") + line.text;
  }
  // Only the beginning is compared; the rest of the explanation may change without breaking this
  // test.
  EXPECT_EQ(joined.rfind("Standard deviation shows the noise in the units of the source.", 0), 0u)
      << joined;
}

}  // namespace
