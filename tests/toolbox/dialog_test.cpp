/*
 * Builds dialogs from resources encoded in memory and checks what the dialog calls report, change,
 * draw and free. The fixture puts the resources in a temporary file, opens dialog 500 from it and
 * gives its window port a recording canvas, so that drawing can be read back as a list of
 * operations. Live counts taken before and after each fixture test catch leaked dialogs, windows
 * and menus. Other tests remove or replace one resource and compare the full error text, and the
 * last follows a modal filter from creation to beyond its disposal.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../support/temp_resource_file.h"
#include "toolbox/dialog_resources.h"
#include "toolbox/dialogs.h"
#include "toolbox/menus.h"
#include "toolbox/quickdraw.h"
#include "toolbox/recording_canvas.h"
#include "toolbox/text.h"
#include "toolbox/windows.h"

namespace {

Resource Res(OSType type, int16_t id, std::vector<uint8_t> data) {
  Resource resource;
  resource.type = type;
  resource.id = id;
  resource.data = std::move(data);
  return resource;
}

// The final 0 is the control ID, which has a use only in the items that Control() makes.
ItemTemplate Item(ItemTemplateKind kind, Rect rect, std::string text = "", bool enabled = true) {
  return {kind, rect, enabled, std::move(text), 0};
}

ItemTemplate Control(Rect rect, int16_t controlID) {
  return {ItemTemplateKind::kControl, rect, true, "", controlID};
}

std::string ItemText(DialogRef dialog, int16_t item) {
  Str255 text;
  GetDialogItemText(dialog, item, text);
  return Str255Bytes(text);
}

// The text as it appears on screen. It differs from ItemText where ParamText strings are filled in
// and where a popup shows its chosen menu item.
std::string ShownText(DialogRef dialog, int16_t item) {
  Str255 text;
  GetDialogItemShownText(dialog, item, text);
  return Str255Bytes(text);
}

// ParamText takes no dialog, so the strings outlast a test. Setting all four here keeps the last
// two from carrying over.
void SetParams(const std::string& a, const std::string& b) {
  ParamText(MakeStr255(a), MakeStr255(b), MakeStr255(""), MakeStr255(""));
}

// The resources of one dialog: DLOG 500 with DITL 500, a popup (CNTL 501, MENU 502), a push
// button made from CNTL 503 that starts hidden, and one of every other kind of item.
std::vector<Resource> DialogResources() {
  // Tests address the items by number, counted from 1 in this order: 3 is the static text, 4 the
  // edit text, 5 the popup, 6 the radio button, 7 the check box, 8 the user item and 9 the hidden
  // button. Inserting an item anywhere but at the end shifts these numbers.
  const std::vector<ItemTemplate> items = {
      Item(ItemTemplateKind::kButton, {100, 200, 120, 260}, "OK"),
      Item(ItemTemplateKind::kButton, {100, 130, 120, 190}, "Cancel"),
      Item(ItemTemplateKind::kStaticText, {10, 10, 26, 290}, "Hello ^0, ^1^9 ^", false),
      Item(ItemTemplateKind::kEditText, {30, 10, 46, 90}, "12.5"),
      Control({30, 100, 50, 290}, 501),
      Item(ItemTemplateKind::kRadioButton, {54, 10, 72, 150}, "Moving"),
      Item(ItemTemplateKind::kCheckBox, {54, 160, 72, 290}, "Show"),
      Item(ItemTemplateKind::kUser, {76, 10, 96, 290}, "", false),
      Control({100, 10, 120, 80}, 503),
  };
  MenuTemplate menu{502, 0, 0, 0, true, "Length", {{"20 ms"}, {"50 ms"}, {"Other\xC9"}}};
  menu.items[2].enabled = false;
  // Both controls have empty rectangles, because an item's place comes from DITL 500. In CNTL 501,
  // 40 is the label width and 502 the menu ID.
  return {
      Res(kDialogType, 500,
          EncodeDialogTemplate(
              {{40, 60, 170, 360}, 5, true, false, 77, 500, "Settings for ^0", std::nullopt})),
      Res(kItemListType, 500, EncodeItemList(items)),
      Res(kControlType, 501,
          EncodeControlTemplate({{}, 0, true, 40, 502, kPopupProcID, 0, "Window:"})),
      Res(kMenuType, 502, EncodeMenuTemplate(menu)),
      Res(kControlType, 503,
          EncodeControlTemplate({{}, 0, false, 0, 0, kPushButtonProcID, 0, "More"})),
  };
}

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The resources must be in the chain before GetNewDialog runs, since it looks up DLOG 500 and
    // everything that names there.
    file_ = std::make_unique<TempResourceFile>(DialogResources());
    std::string error;
    dialog_ = GetNewDialog(500, &error);
    ASSERT_NE(dialog_, nullptr) << error;
    canvas_ = std::make_shared<RecordingCanvas>();
    // Only what is drawn into the dialog's own port from here on is recorded.
    SetPortCanvas(GetWindowPort(GetDialogWindow(dialog_)), canvas_);
  }
  void TearDown() override {
    // The dialog owns its popup menu, so this one call has to bring all three counts back to where
    // they began.
    DisposeDialog(dialog_);
    file_.reset();
    EXPECT_EQ(LiveDialogCount(), dialogsAtStart_);
    EXPECT_EQ(LiveWindowCount(), windowsAtStart_);
    EXPECT_EQ(LiveMenuCount(), menusAtStart_) << "a dialog's popup menus outlived it";
  }

  // As field initialisers these counts are taken before SetUp creates anything.
  const int32_t dialogsAtStart_ = LiveDialogCount();
  const int32_t windowsAtStart_ = LiveWindowCount();
  const int32_t menusAtStart_ = LiveMenuCount();
  std::unique_ptr<TempResourceFile> file_;
  DialogRef dialog_ = nullptr;
  std::shared_ptr<RecordingCanvas> canvas_;
};

TEST_F(DialogTest, HasTheItemsKindsRectanglesAndTextsOfItsResources) {
  struct Expected {
    DialogItemKind kind;
    Rect rect;
    const char* text;
    bool enabled;
    bool shown;
  };
  // The items made from CNTL resources become a popup and a push button according to their procID.
  // The button takes its text and its hidden state from the control. The popup's own text is
  // empty, as the control's title serves as its label.
  const Expected expected[] = {
      {DialogItemKind::kButton, {100, 200, 120, 260}, "OK", true, true},
      {DialogItemKind::kButton, {100, 130, 120, 190}, "Cancel", true, true},
      {DialogItemKind::kStaticText, {10, 10, 26, 290}, "Hello ^0, ^1^9 ^", false, true},
      {DialogItemKind::kEditText, {30, 10, 46, 90}, "12.5", true, true},
      {DialogItemKind::kPopup, {30, 100, 50, 290}, "", true, true},
      {DialogItemKind::kRadioButton, {54, 10, 72, 150}, "Moving", true, true},
      {DialogItemKind::kCheckBox, {54, 160, 72, 290}, "Show", true, true},
      {DialogItemKind::kUser, {76, 10, 96, 290}, "", false, true},
      {DialogItemKind::kButton, {100, 10, 120, 80}, "More", true, false},
  };
  ASSERT_EQ(CountDITL(dialog_), int16_t(std::size(expected)));
  for (int16_t item = 1; item <= CountDITL(dialog_); ++item) {
    const Expected& want = expected[item - 1];
    SCOPED_TRACE("item " + std::to_string(item));
    EXPECT_EQ(GetDialogItemKind(dialog_, item), want.kind);
    Rect rect;
    GetDialogItemRect(dialog_, item, &rect);
    // Compared as vectors so that a failure prints all four sides.
    EXPECT_EQ(std::vector<int>({rect.top, rect.left, rect.bottom, rect.right}),
              std::vector<int>({want.rect.top, want.rect.left, want.rect.bottom, want.rect.right}));
    EXPECT_EQ(ItemText(dialog_, item), want.text);
    EXPECT_EQ(IsDialogItemEnabled(dialog_, item), want.enabled);
    EXPECT_EQ(IsDialogItemShown(dialog_, item), want.shown);
  }

  WindowRef window = GetDialogWindow(dialog_);
  EXPECT_EQ(GetDialogFromWindow(window), dialog_);
  Str255 title;
  GetWTitle(window, title);
  EXPECT_EQ(Str255Bytes(title), "Settings for ^0");
  EXPECT_EQ(GetWRefCon(window), 77);
  EXPECT_TRUE(IsWindowVisible(window));
  Rect bounds;
  GetWindowContentBounds(window, &bounds);
  EXPECT_EQ(bounds.top, 40);
  EXPECT_EQ(bounds.right, 360);
  // Port coordinates start at 0, 0, so the bounds {40, 60, 170, 360} give a height of 130 and a
  // width of 300.
  GetWindowPortBounds(window, &bounds);
  EXPECT_EQ(std::vector<int>({bounds.top, bounds.left, bounds.bottom, bounds.right}),
            std::vector<int>({0, 0, 130, 300}));

  // Nothing has been set yet, so this is the state GetNewDialog leaves: item 1 is the default, and
  // the edit text has the focus with all four characters of "12.5" selected.
  EXPECT_EQ(GetDialogDefaultItem(dialog_), 1);
  EXPECT_EQ(GetDialogKeyboardFocusItem(dialog_), 4) << "the first edit text";
  int16_t start, end;
  GetDialogTextSelection(dialog_, &start, &end);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 4);

  // The menu was found through the control's min field. The popup starts at value 1, so it shows
  // the first menu item although its own text is empty.
  MenuRef menu = GetDialogItemMenu(dialog_, 5);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(GetMenuID(menu), 502);
  EXPECT_EQ(CountMenuItems(menu), 3);
  EXPECT_FALSE(IsMenuItemEnabled(menu, 3));
  EXPECT_EQ(GetDialogItemValue(dialog_, 5), 1);
  EXPECT_EQ(ShownText(dialog_, 5), "20 ms");
  EXPECT_EQ(GetDialogItemMenu(dialog_, 1), nullptr);
}

TEST_F(DialogTest, EachDialogHasItsOwnPopupMenu) {
  DialogRef other = GetNewDialog(500);
  ASSERT_NE(other, nullptr);
  EXPECT_NE(GetDialogItemMenu(other, 5), GetDialogItemMenu(dialog_, 5));
  // Both menus have the ID 502, so a shared one would show this check mark in the first dialog
  // too.
  CheckMenuItem(GetDialogItemMenu(other, 5), 2, true);
  EXPECT_FALSE(IsMenuItemChecked(GetDialogItemMenu(dialog_, 5), 2));
  // TearDown disposes only dialog_, and would count this one as a leak.
  DisposeDialog(other);
}

TEST_F(DialogTest, ParamTextFillsStaticTextsWhenDrawnAndLeavesTheirTextAlone) {
  // ^0 and ^1 are replaced, while ^9 and the lone ^ at the end name no parameter and stay as they
  // are.
  SetParams("Left arm", "B");
  EXPECT_EQ(ShownText(dialog_, 3), "Hello Left arm, B^9 ^");
  DrawDialog(dialog_);
  auto texts = canvas_->OperationsOf<TextOperation>();
  ASSERT_EQ(texts.size(), 1u) << "the static text is the only text drawn as text";
  EXPECT_EQ(texts[0].text, "Hello Left arm, B^9 ^");

  // The dialog is not told about the new strings; the next draw picks them up. An empty string
  // removes its marker, so nothing is left of ^1.
  SetParams("ECG", "");
  // Without this the text of the first draw would still be in the recording, and two would be
  // found.
  canvas_->Clear();
  DrawDialog(dialog_);
  texts = canvas_->OperationsOf<TextOperation>();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "Hello ECG, ^9 ^");
  EXPECT_EQ(ItemText(dialog_, 3), "Hello ^0, ^1^9 ^");

  // Filled in completely, the text would have 6 + 200 + 2 + 200 + 4 = 412 characters.
  SetParams(std::string(200, 'x'), std::string(200, 'y'));
  EXPECT_EQ(ShownText(dialog_, 3).size(), 255u) << "cut to what a Str255 holds";
}

TEST_F(DialogTest, ControlValuesStayWithinTheirRange) {
  struct Case {
    int16_t item;
    int16_t set;
    int16_t expected;
  };
  // Radio buttons and check boxes hold 0 or 1, so 5 becomes 1 and -3 becomes 0. In a popup 9
  // becomes 3 although menu item 3 is disabled: the limit is the item count, not what can be
  // chosen. Items that have no value stay at 0.
  const Case cases[] = {
      {6, 5, 1}, {6, 0, 0}, {7, -3, 0}, {7, 1, 1},  // radio button, check box
      {5, 9, 3}, {5, 0, 1}, {5, 2, 2},              // popup: 1 to its item count
      {1, 1, 0}, {3, 4, 0}, {8, 4, 0},              // push button, static text, user item
  };
  for (const Case& c : cases) {
    SetDialogItemValue(dialog_, c.item, c.set);
    EXPECT_EQ(GetDialogItemValue(dialog_, c.item), c.expected)
        << "item " << c.item << " set to " << c.set;
  }
  // A popup follows its menu: emptied, it has no value; its own text replaces the item's.
  SetDialogItemValue(dialog_, 5, 2);
  EXPECT_EQ(ShownText(dialog_, 5), "50 ms");
  SetDialogItemText(dialog_, 5, MakeStr255("1.5 s"));
  EXPECT_EQ(ShownText(dialog_, 5), "1.5 s");
  // An empty text ends the replacement, and the earlier choice of item 2 shows again.
  SetDialogItemText(dialog_, 5, MakeStr255(""));
  EXPECT_EQ(ShownText(dialog_, 5), "50 ms");
  // Later items move up after each deletion, so deleting item 1 repeatedly empties the menu. The
  // value was 2 before, yet it reads as 0, because the range follows the menu as it is now.
  MenuRef menu = GetDialogItemMenu(dialog_, 5);
  while (CountMenuItems(menu) > 0) DeleteMenuItem(menu, 1);
  EXPECT_EQ(GetDialogItemValue(dialog_, 5), 0);
}

TEST_F(DialogTest, SelectDialogItemTextClampsAndWorksOnEditTextsOnly) {
  // The end is cut to the text length, 4. Further down, an end before the start is raised to the
  // start, so 3 to 1 becomes a caret at 3.
  SelectDialogItemText(dialog_, 4, 0, 32767);
  int16_t start, end;
  GetDialogTextSelection(dialog_, &start, &end);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 4);
  SelectDialogItemText(dialog_, 4, 3, 1);
  GetDialogTextSelection(dialog_, &start, &end);
  EXPECT_EQ(start, 3);
  EXPECT_EQ(end, 3);

  SelectDialogItemText(dialog_, 3, 0, 2);
  EXPECT_EQ(GetDialogKeyboardFocusItem(dialog_), 4) << "a static text takes no focus";

  SetDialogItemText(dialog_, 4, MakeStr255("0.00001"));
  GetDialogTextSelection(dialog_, &start, &end);
  EXPECT_EQ(start, 7) << "the caret goes after the new text";
  EXPECT_EQ(end, 7);
}

// What a user item's draw procedure saw.
struct DrawCall {
  DialogRef dialog;
  int16_t item;
  GrafPtr port;
};
// A draw procedure receives only the dialog and the item, so it reports through this list, which a
// test must clear first.
std::vector<DrawCall> gDrawCalls;

void RecordDraw(DialogRef dialog, int16_t item) {
  GrafPtr port;
  GetPort(&port);
  gDrawCalls.push_back({dialog, item, port});
  // Leaves another port current, which must not disturb the items drawn after it.
  SetPort(GetScreenPort());
}

TEST_F(DialogTest, DrawDialogDrawsFrameAndShownItemsAndCallsUserItemsInTheDialogPort) {
  gDrawCalls.clear();
  SetDialogItemDrawProc(dialog_, 8, RecordDraw);
  SetDialogItemDrawProc(dialog_, 6, RecordDraw);  // refused: not a user item
  EXPECT_EQ(GetDialogItemDrawProc(dialog_, 6), nullptr);
  // Switched on so that the radio button's recorded look differs from that of the check box, which
  // stays off.
  SetDialogItemValue(dialog_, 6, 1);
  GrafPtr before = GetScreenPort();
  SetPort(before);

  DrawDialog(dialog_);

  GrafPtr after;
  GetPort(&after);
  EXPECT_EQ(after, before) << "the port that was current is current again";
  // A single call shows both that user item 8 was drawn and that the procedure offered to item 6
  // was not kept.
  ASSERT_EQ(gDrawCalls.size(), 1u);
  EXPECT_EQ(gDrawCalls[0].dialog, dialog_);
  EXPECT_EQ(gDrawCalls[0].item, 8);
  EXPECT_EQ(gDrawCalls[0].port, GetWindowPort(GetDialogWindow(dialog_)));

  const auto frames = canvas_->OperationsOf<WindowFrameOperation>();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].look.title, "Settings for ^0");
  EXPECT_TRUE(frames[0].look.hasTitleBar);
  EXPECT_TRUE(frames[0].look.active);
  // The order matters, since an erase that came later would wipe out the items. A change that
  // records more operations ahead of the frame shifts these indexes.
  EXPECT_TRUE(std::holds_alternative<WindowFrameOperation>(canvas_->operations()[1]));
  EXPECT_TRUE(std::holds_alternative<EraseOperation>(canvas_->operations()[2]))
      << "the content is erased before the items are drawn";

  // Controls are recorded in item order. The static text and the user item are not among them, so
  // indexes 0 to 5 stand for items 1, 2, 4, 5, 6 and 7.
  const auto controls = canvas_->OperationsOf<ControlOperation>();
  std::vector<std::string> drawn;
  for (const auto& control : controls) drawn.push_back(control.look.text);
  EXPECT_EQ(drawn, (std::vector<std::string>{"OK", "Cancel", "12.5", "20 ms", "Moving", "Show"}))
      << "the hidden button is not drawn";
  EXPECT_TRUE(controls[0].look.isDefault);
  EXPECT_FALSE(controls[1].look.isDefault);
  EXPECT_TRUE(controls[2].look.focused);
  EXPECT_EQ(controls[2].look.selectionEnd, 4);
  EXPECT_EQ(controls[3].look.kind, ControlKind::kPopup);
  EXPECT_EQ(controls[3].look.label, "Window:");
  EXPECT_EQ(controls[3].look.labelWidth, 40);
  EXPECT_TRUE(controls[4].look.on);
  EXPECT_FALSE(controls[5].look.on);

  // Behind another window: the texts in the inactive colour, the controls inactive.
  HiliteWindow(GetDialogWindow(dialog_), false);
  canvas_->Clear();
  DrawDialog(dialog_);
  // Any colour but black passes, which leaves the exact shade open.
  EXPECT_NE(canvas_->OperationsOf<TextOperation>()[0].style.color, kBlackColor);
  EXPECT_FALSE(canvas_->OperationsOf<ControlOperation>()[0].look.active);
  EXPECT_FALSE(canvas_->OperationsOf<WindowFrameOperation>()[0].look.active);
}

TEST_F(DialogTest, DisposingFreesTheMenusAndTakesThemOutOfTheMenuList) {
  DialogRef other = GetNewDialog(500);
  MenuRef menu = GetDialogItemMenu(other, 5);
  // Once in the menu list, the menu can be found by its ID. Disposal has to take it out there as
  // well, or GetMenuHandle would return a menu that no longer exists.
  InsertMenu(menu, hierMenu);
  ASSERT_EQ(GetMenuHandle(502), menu);
  DisposeDialog(other);
  EXPECT_EQ(GetMenuHandle(502), nullptr);
  // The dead dialog is refused everywhere.
  EXPECT_EQ(CountDITL(other), 0);
  EXPECT_EQ(GetDialogWindow(other), nullptr);
  // These calls have no result to compare; the test only requires that they return.
  SetDialogItemText(other, 1, MakeStr255("x"));
  DrawDialog(other);
  DisposeDialog(other);
}

// The name becomes the suffix of the test's name, and the message is the complete error text, not
// a part of it.
struct MissingCase {
  const char* name;
  int16_t dialogID;
  std::vector<Resource> resources;
  const char* message;
};

class DialogResourceProblemTest : public ::testing::TestWithParam<MissingCase> {};

// Starting from the full set makes a case differ from the working dialog in one resource alone.
std::vector<Resource> Without(OSType type, int16_t id) {
  auto resources = DialogResources();
  std::erase_if(resources, [&](const Resource& r) { return r.type == type && r.id == id; });
  return resources;
}

// The old resource is removed first, so the lookup cannot find it in place of the new data.
std::vector<Resource> Replacing(OSType type, int16_t id, std::vector<uint8_t> data) {
  auto resources = Without(type, id);
  resources.push_back(Res(type, id, std::move(data)));
  return resources;
}

TEST_P(DialogResourceProblemTest, GivesNoDialogAndNamesTheResource) {
  const int32_t menus = LiveMenuCount();
  const int32_t windows = LiveWindowCount();
  TempResourceFile file(GetParam().resources);
  std::string error;
  EXPECT_EQ(GetNewDialog(GetParam().dialogID, &error), nullptr);
  // The decoder's message is included word for word, so rewording it in the decoder changes the
  // expected texts below.
  EXPECT_EQ(error, GetParam().message);
  EXPECT_EQ(LiveMenuCount(), menus) << "menus of earlier items are freed";
  EXPECT_EQ(LiveWindowCount(), windows);
}

// ID 501 exists as a CNTL but not as a DLOG, so the first case also shows that the type counts.
// The cases about CNTL 503 fail at item 9, after the popup of item 5, and so test that its menu is
// freed. In {0, 0, 1} one byte follows the count, where an item needs 14: four zero bytes, eight
// for the rectangle, the kind and the length. Bounds from 40 to 40 have no height.
INSTANTIATE_TEST_SUITE_P(
    Cases, DialogResourceProblemTest,
    ::testing::Values(
        MissingCase{"no_dialog", 501, DialogResources(),
                    "there is no DLOG 501 in the resource chain"},
        MissingCase{"no_item_list", 500, Without(kItemListType, 500),
                    "DLOG 500 names DITL 500, which is not in the resource chain"},
        MissingCase{"no_control", 500, Without(kControlType, 503),
                    "item 9 of DITL 500 names CNTL 503, which is not in the resource chain"},
        MissingCase{"no_menu", 500, Without(kMenuType, 502),
                    "CNTL 501 names MENU 502, which is not in the resource chain"},
        MissingCase{"damaged_item_list", 500, Replacing(kItemListType, 500, {0, 0, 1}),
                    "DITL 500 is damaged: DITL item 1 of the 1 announced (14 bytes at offset 2) "
                    "lies outside the DITL data of 3 bytes"},
        MissingCase{"damaged_menu", 500, Replacing(kMenuType, 502, {0, 1}),
                    "MENU 502 is damaged: the MENU header (14 bytes at offset 0) lies outside "
                    "the MENU data of 2 bytes"},
        MissingCase{"empty_bounds", 500,
                    Replacing(kDialogType, 500,
                              EncodeDialogTemplate(
                                  {{40, 60, 40, 360}, 5, true, false, 0, 500, "", std::nullopt})),
                    "DLOG 500 has empty bounds"},
        MissingCase{"unknown_control", 500,
                    Replacing(kControlType, 503,
                              EncodeControlTemplate({{}, 0, true, 0, 0, 80, 0, "Slider"})),
                    "CNTL 503 has the procID 80; dialogs make push buttons (0), check boxes (1), "
                    "radio buttons (2) and popups (1008 to 1023 without the resource-menu "
                    "variation 4)"}),
    [](const auto& info) { return std::string(info.param.name); });

// The filter is a plain function, so the test steers and observes it through these globals.
uint8_t gFilterAnswer = 1;
int gFilterCalls = 0;

// Copying the event code into itemHit proves that both pointers reached the procedure.
uint8_t CountingFilter(DialogRef, EventRecord* event, int16_t* itemHit) {
  ++gFilterCalls;
  *itemHit = int16_t(event->what);
  return gFilterAnswer;
}

TEST(ModalFilterTest, InvokeCallsTheProcedureAndASecondDisposeIsRefusedAndCounted) {
  // The counts are running totals, so only their differences from this point say anything about
  // this test.
  const ModalFilterCounts start = GetModalFilterCounts();
  gFilterCalls = 0;
  ModalFilterUPP filter = NewModalFilterUPP(CountingFilter);
  EventRecord event{keyDown, 0, 0, {0, 0}, 0};
  int16_t itemHit = 0;
  EXPECT_TRUE(InvokeModalFilterUPP(nullptr, &event, &itemHit, filter));
  EXPECT_EQ(itemHit, keyDown);
  // The result has to follow the procedure's answer: 1 came back as true, and 0 must come back as
  // false.
  gFilterAnswer = 0;
  EXPECT_FALSE(InvokeModalFilterUPP(nullptr, &event, &itemHit, filter));
  gFilterAnswer = 1;

  DisposeModalFilterUPP(filter);
  ModalFilterCounts counts = GetModalFilterCounts();
  EXPECT_EQ(counts.created - start.created, 1);
  EXPECT_EQ(counts.disposed - start.disposed, 1);
  EXPECT_EQ(counts.refusedDisposals - start.refusedDisposals, 0);

  // The filter is stale from here on. A second dispose and a call through it are both refused and
  // counted, and the call with a null filter brings the refused calls to two.
  DisposeModalFilterUPP(filter);
  EXPECT_FALSE(InvokeModalFilterUPP(nullptr, &event, &itemHit, filter));
  EXPECT_FALSE(InvokeModalFilterUPP(nullptr, &event, &itemHit, nullptr));
  counts = GetModalFilterCounts();
  EXPECT_EQ(counts.disposed - start.disposed, 1);
  EXPECT_EQ(counts.refusedDisposals - start.refusedDisposals, 1);
  EXPECT_EQ(counts.refusedInvocations - start.refusedInvocations, 2);
  EXPECT_EQ(gFilterCalls, 2) << "nothing is called after the dispose";
}

}  // namespace
