/*
 * Exercises drawing ports, windows, theme colours, text boxes and the beep counter. The fixture
 * makes a window's port current, so calls that name no port, such as TextFont or ClipRect, act on
 * that port, and a RecordingCanvas keeps what was drawn for the tests to read back. The current
 * port and the count of live theme states outlast a single test, which is why the fixture restores
 * the one and checks the other. Geometry and beeps need no window and use plain tests.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "toolbox/appearance.h"
#include "toolbox/quickdraw.h"
#include "toolbox/recording_canvas.h"
#include "toolbox/sound.h"
#include "toolbox/text.h"
#include "toolbox/textedit.h"
#include "toolbox/windows.h"

namespace {

// Flattens a Rect to top, left, bottom, right, the order in which its braces are filled, so that
// one gtest comparison covers and prints all four edges.
std::vector<int> Corners(const Rect& rect) {
  return {rect.top, rect.left, rect.bottom, rect.right};
}

// A window at (left 100, top 50) of 200 by 120, current, drawing into a recording canvas.
class PortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The port that was current is noted before anything changes it, so TearDown can put it back.
    GetPort(&saved_);
    window_ = NewWindow({50, 100, 170, 300}, MakeStr255("Window"), true, movableDBoxProc, false, 0);
    ASSERT_NE(window_, nullptr);
    port_ = GetWindowPort(window_);
    canvas_ = std::make_shared<RecordingCanvas>();
    // The canvas is attached before the port becomes current, so whatever a test draws is recorded
    // from its first call on.
    SetPortCanvas(port_, canvas_);
    SetPort(port_);
  }
  void TearDown() override {
    // The saved port returns before the window goes, so the window's port is no longer current
    // when it is disposed of. The count after it catches a test that took a theme state and did
    // not give it back.
    SetPort(saved_);
    DisposeWindow(window_);
    EXPECT_EQ(LiveThemeDrawingStateCount(), 0);
  }

  GrafPtr saved_ = nullptr;
  WindowRef window_ = nullptr;
  CGrafPtr port_ = nullptr;
  std::shared_ptr<RecordingCanvas> canvas_;
};

TEST_F(PortTest, EachPortKeepsItsOwnFontSizeClipAndColour) {
  EXPECT_EQ(GetPortTextFont(port_), 0);
  EXPECT_EQ(GetPortTextSize(port_), 0);
  Rect rect;
  // The clip is in the port's own coordinates: the window spans 50 to 170 and 100 to 300 on the
  // screen, which becomes 0 to 120 and 0 to 200.
  EXPECT_EQ(Corners(*GetPortClipRect(port_, &rect)), Corners({0, 0, 120, 200}))
      << "a new port clips to its whole window";

  TextFont(1);
  TextSize(9);
  const Rect box = {10, 20, 30, 40};
  ClipRect(&box);
  const RGBColor red = {0xFFFF, 0, 0};
  RGBForeColor(&red);

  WindowRef other = NewWindow({0, 0, 10, 10}, MakeStr255(""), false, documentProc, false, 0);
  // From here on the calls without a port act on the second window, while the checks name port_ to
  // see that its values stayed.
  SetPort(GetWindowPort(other));
  TextFont(4);
  EXPECT_EQ(GetPortTextFont(port_), 1) << "another port's font is its own";
  EXPECT_EQ(GetPortTextSize(port_), 9);
  EXPECT_EQ(Corners(*GetPortClipRect(port_, &rect)), Corners(box));
  RGBColor color;
  GetPortForeColor(port_, &color);
  EXPECT_EQ(color, red);
  EXPECT_EQ(canvas_->OperationsOf<ClipOperation>().back().clip.right, 40)
      << "the canvas follows the clip";

  // The window disposed of here owns the current port, so the current port has to fall back to the
  // screen port.
  DisposeWindow(other);
  GrafPtr current;
  GetPort(&current);
  EXPECT_EQ(current, GetScreenPort()) << "a disposed port is never left current";
  SetPort(GetWindowPort(other));
  GetPort(&current);
  EXPECT_EQ(current, GetScreenPort()) << "a dead port cannot be made current";
}

TEST_F(PortTest, GlobalAndLocalPointsConvertThroughTheWindowsPlace) {
  Point point = {10, 20};
  LocalToGlobal(&point);
  // The window's top left is at v 50, h 100, so 10 + 50 = 60 and 20 + 100 = 120; GlobalToLocal
  // takes the same amounts off again.
  EXPECT_EQ(point.v, 60);
  EXPECT_EQ(point.h, 120);
  GlobalToLocal(&point);
  EXPECT_EQ(point.v, 10);
  EXPECT_EQ(point.h, 20);

  // MoveWindow takes the horizontal place first, while Point and Rect put the vertical one first:
  // 400, 300 means left 400 and top 300. The size is kept, so the bottom is 300 + 120 = 420 and
  // the right 400 + 200 = 600.
  MoveWindow(window_, 400, 300, true);
  point = {0, 0};
  LocalToGlobal(&point);
  EXPECT_EQ(point.v, 300);
  EXPECT_EQ(point.h, 400);
  Rect content;
  GetWindowContentBounds(window_, &content);
  EXPECT_EQ(Corners(content), Corners({300, 400, 420, 600}));
}

TEST(GeometryTest, PtInRectHoldsTheTopLeftEdgesAndNotTheBottomRight) {
  // A point is inside when 10 <= v < 30 and 20 <= h < 40, so {29, 39} is the last one in, and {30,
  // 20} and {10, 40} lie on the excluded edges.
  const Rect rect = {10, 20, 30, 40};
  struct Case {
    Point point;
    bool inside;
  };
  const Case cases[] = {
      {{10, 20}, true}, {{29, 39}, true},  {{30, 20}, false}, {{10, 40}, false},
      {{9, 25}, false}, {{15, 19}, false}, {{20, 30}, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PtInRect(c.point, &rect), c.inside) << "v " << c.point.v << " h " << c.point.h;
  }
  // Top equals bottom, so no v satisfies 10 <= v < 10 and even the corner itself is outside. A
  // null rectangle holds no point either.
  const Rect empty = {10, 10, 10, 20};
  EXPECT_FALSE(PtInRect({10, 10}, &empty));
  EXPECT_FALSE(PtInRect({0, 0}, nullptr));
}

TEST_F(PortTest, ThemeStateBringsTheColourBackAndIsDisposedOnce) {
  ASSERT_EQ(SetThemeTextColor(kThemeTextColorDialogActive, 32, true), noErr);
  // The state is taken while the text colour is that of an active dialog, black, which is what the
  // restore must bring back after the switch to grey.
  ThemeDrawingState state = nullptr;
  ASSERT_EQ(GetThemeDrawingState(&state), noErr);
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(LiveThemeDrawingStateCount(), 1);

  ASSERT_EQ(SetThemeTextColor(kThemeTextColorDialogInactive, 32, true), noErr);
  RGBColor color;
  GetForeColor(&color);
  EXPECT_NE(color, kBlackColor) << "inactive dialog text is grey";

  // Passing true both restores and disposes: the live count drops to 0, and a second use of the
  // same state is refused with paramErr.
  EXPECT_EQ(SetThemeDrawingState(state, true), noErr);
  GetForeColor(&color);
  EXPECT_EQ(color, kBlackColor);
  EXPECT_EQ(LiveThemeDrawingStateCount(), 0);
  EXPECT_EQ(SetThemeDrawingState(state, true), paramErr) << "already disposed of";
  EXPECT_EQ(SetThemeTextColor(99, 32, true), paramErr);
}

TEST_F(PortTest, InactiveTextIsGreyOnlyWhereGreyCanBeShown) {
  struct Case {
    int16_t depth;
    bool isColor;
    bool grey;
  };
  // Grey needs a colour device and more than one bit of depth: at depth 1, or without colour at
  // depth 32, the text stays black.
  for (const Case c :
       {Case{32, true, true}, Case{8, true, true}, Case{1, true, false}, Case{32, false, false}}) {
    SetThemeTextColor(kThemeTextColorDialogInactive, c.depth, c.isColor);
    RGBColor color;
    GetForeColor(&color);
    EXPECT_EQ(color != kBlackColor, c.grey) << "depth " << c.depth << " colour " << c.isColor;
  }
  SetPortPixelFormat(port_, false, 1);
  EXPECT_FALSE(IsPortColor(port_));
  EXPECT_EQ(GetPixDepth(GetPortPixMap(port_)), 1);
  SetPortPixelFormat(port_, true, 32);
  EXPECT_TRUE(IsPortColor(port_));
  EXPECT_EQ(GetPixDepth(GetPortPixMap(port_)), 32);
}

TEST_F(PortTest, FailingThemeStateLeavesNothingToRestore) {
  SetThemeDrawingStateError(-5);
  // Starts as a non-null value so that the check below shows the failing call itself wrote null.
  ThemeDrawingState state = reinterpret_cast<ThemeDrawingState>(1);
  EXPECT_EQ(GetThemeDrawingState(&state), -5);
  EXPECT_EQ(state, nullptr);
  // The injected error is taken back so that it does not reach the tests that run later.
  SetThemeDrawingStateError(noErr);
  EXPECT_EQ(LiveThemeDrawingStateCount(), 0);
}

TEST_F(PortTest, WindowsKeepTitleReferenceAndHighlight) {
  Str255 title;
  SetWTitle(window_, MakeStr255("RMS settings for ECG"));
  GetWTitle(window_, title);
  EXPECT_EQ(Str255Bytes(title), "RMS settings for ECG");
  int record = 0;
  // The address of a local serves as the reference, so a value cut to 32 bits would fail to
  // compare equal on a 64-bit build.
  SetWRefCon(window_, reinterpret_cast<SRefCon>(&record));
  EXPECT_EQ(GetWRefCon(window_), reinterpret_cast<SRefCon>(&record)) << "pointer-wide";
  EXPECT_TRUE(IsWindowHilited(window_));
  HiliteWindow(window_, false);
  EXPECT_FALSE(IsWindowHilited(window_));
  Rect bounds;
  GetWindowStructureBounds(window_, &bounds);
  EXPECT_LT(bounds.top, -1) << "a movable dialog has a title bar above its content";
  // Top and bottom are both 10, so the window would have no height and none is made.
  EXPECT_EQ(NewWindow({10, 10, 10, 50}, title, false, 0, false, 0), nullptr) << "empty bounds";
}

// Returns the text of each recorded text operation in drawing order; the text box tests count on
// one operation per line.
std::vector<std::string> DrawnLines(const RecordingCanvas& canvas) {
  std::vector<std::string> lines;
  for (const auto& text : canvas.OperationsOf<TextOperation>()) lines.push_back(text.text);
  return lines;
}

TEST_F(PortTest, TextBoxWrapsAtWordBoundariesInThePortsStyle) {
  TextFont(1);
  TextSize(9);  // 4 pixels a character and 12 a line on a recording canvas
  const RGBColor grey = {0x7F7F, 0x7F7F, 0x7F7F};
  RGBForeColor(&grey);
  const std::string text = "The rate is one over the length of the window.";
  // 80 - 20 = 60 pixels at 4 a character is 15, and "The rate is one" has exactly 15, so a line
  // that just fills the box must not wrap early.
  const Rect box = {10, 20, 100, 80};  // 60 pixels: 15 characters
  TETextBox(text.data(), int32_t(text.size()), &box, teCenter);

  // One operation is recorded ahead of the erase, hence index 1.
  ASSERT_TRUE(std::holds_alternative<EraseOperation>(canvas_->operations()[1]))
      << "the box is erased first";
  EXPECT_EQ(Corners(std::get<EraseOperation>(canvas_->operations()[1]).rect), Corners(box));
  EXPECT_EQ(DrawnLines(*canvas_),
            (std::vector<std::string>{"The rate is one", "over the length", "of the window."}));
  const auto texts = canvas_->OperationsOf<TextOperation>();
  // The second line starts 12 below the first, 10 + 12 = 22, and ends at 34. Its box keeps the
  // full width from 20 to 80, and the centring travels as the justification.
  EXPECT_EQ(Corners(texts[1].box), Corners({22, 20, 34, 80}));
  EXPECT_EQ(texts[1].justification, teCenter);
  EXPECT_EQ(texts[1].style, (TextStyle{1, 9, grey}));
}

TEST_F(PortTest, TextBoxBreaksLinesLongWordsAndStopsAtTheBottom) {
  struct Case {
    std::string text;
    Rect box;
    std::vector<std::string> lines;
  };
  // A return followed by a line feed makes one break, not two. A word wider than the box is split:
  // 24 pixels hold 4 characters. In the third case 30 pixels hold "a b c"; the second line starts
  // at 16, above the bottom at 20, and is drawn, while a third would start at 32 and is dropped.
  const Case cases[] = {
      {"one\rtwo\r\nthree\nfour", {0, 0, 100, 100}, {"one", "two", "three", "four"}},
      {"abcdefghijklmnop", {0, 0, 100, 24}, {"abcd", "efgh", "ijkl", "mnop"}},
      {"a b c d e f g h i", {0, 0, 20, 30}, {"a b c", "d e f"}},  // the second one cut short
      {"", {0, 0, 20, 20}, {}},
  };
  TextSize(12);  // 6 pixels a character and 16 a line
  for (const Case& c : cases) {
    // Drops what the previous case recorded, as DrawnLines reads the whole recording.
    canvas_->Clear();
    TETextBox(c.text.data(), int32_t(c.text.size()), &c.box, teFlushLeft);
    EXPECT_EQ(DrawnLines(*canvas_), c.lines) << c.text;
  }
  canvas_->Clear();
  // Null text and a negative length are refused before the erase, so the recording stays entirely
  // empty.
  TETextBox(nullptr, 5, &cases[0].box, 0);
  TETextBox("x", -1, &cases[0].box, 0);
  EXPECT_TRUE(canvas_->operations().empty());
}

TEST(SoundTest, BeepsAreCounted) {
  // The counter is not reset for the test, so only the difference counts. The argument does not
  // matter to it: SysBeep(30) adds one, like SysBeep(1).
  const int32_t before = SysBeepCount();
  SysBeep(1);
  SysBeep(30);
  EXPECT_EQ(SysBeepCount(), before + 2);
}

}  // namespace
