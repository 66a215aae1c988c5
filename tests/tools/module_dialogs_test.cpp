/*
 * Loads the built dialog resources and compares them with what the module's code expects of them.
 * A table holds, for each dialog, the item count, the kinds of the items in use and the places
 * where the layout may bend a rule. The tests walk that table, load each dialog through the
 * fixture and check numbering, texts, menus and geometry. Since code and resources agree only
 * through item numbers, a dialog edited without its constants shows up here.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "abi/resource_ids.h"
#include "dialog_items.h"
#include "toolbox/dialogs.h"
#include "toolbox/menus.h"
#include "toolbox/resources.h"
#include "toolbox/text.h"
#include "toolbox/windows.h"

namespace {

using Kind = DialogItemKind;

// Keeps the resource file open for the length of a test and owns every dialog loaded from it.
class ModuleDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    // The path is a macro set by the build.
    refNum_ = OpenResFile(MODULE_DIALOGS_PATH, &error);
    ASSERT_GT(refNum_, 0) << error;
  }
  void TearDown() override {
    // Dialogs go before the file they were loaded from is closed.
    for (DialogRef dialog : dialogs_) DisposeDialog(dialog);
    if (refNum_ > 0) CloseResFile(refNum_);
  }

  // Makes a new dialog on each call, even for the same ID, and remembers it for TearDown. A
  // failure is recorded here but null is still returned, so callers that go on to use the dialog
  // assert on it first.
  DialogRef Load(int16_t id) {
    std::string error;
    DialogRef dialog = GetNewDialog(id, &error);
    EXPECT_NE(dialog, nullptr) << error;
    if (dialog) dialogs_.push_back(dialog);
    return dialog;
  }

  int16_t refNum_ = 0;
  std::vector<DialogRef> dialogs_;
};

std::string Text(DialogRef dialog, int16_t item) {
  Str255 text;
  GetDialogItemText(dialog, item, text);
  return Str255Bytes(text);
}

std::string Title(DialogRef dialog) {
  Str255 title;
  GetWTitle(GetDialogWindow(dialog), title);
  return Str255Bytes(title);
}

Rect ItemRect(DialogRef dialog, int16_t item) {
  Rect rect;
  GetDialogItemRect(dialog, item, &rect);
  return rect;
}

// Edges that merely touch do not count: items ending and starting at 100 are apart, as a rectangle
// does not include its right and bottom edges.
bool Overlap(const Rect& a, const Rect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The kinds of the items that the module's code works with; every other item is a static text.
struct Layout {
  int16_t id;
  int16_t count;
  // Numbers missing here are taken as static text by KindIn, so an item of any other kind must be
  // listed or the test fails.
  std::vector<std::pair<int16_t, Kind>> items;
  int16_t filledText = 0;                 // a static text the module fills in, 0 for none
  // Stays {0, 0} when there is none; items are numbered from 1, so that matches no pair.
  std::pair<int16_t, int16_t> drawnOver;  // an item and the user item that draws it, if any
  // Pairs expected to line up in a column or a row. Not every radio button of a dialog has to be
  // in one.
  std::vector<std::pair<int16_t, int16_t>> radioPairs;
};

// Every dialog has OK and Cancel first; the settings dialogs share their popups' numbers.
constexpr int16_t kOK = dialog_items::noise_settings::kOK;
// OK and Cancel are taken from the noise settings but used for all four dialogs, so the tests that
// use them also hold the other dialogs to these numbers.
constexpr int16_t kCancel = dialog_items::noise_settings::kCancel;
constexpr int16_t kSourcePopup = dialog_items::noise_settings::kSourcePopup;
constexpr int16_t kWindowPopup = dialog_items::noise_settings::kWindowPopup;

namespace noise = dialog_items::noise_settings;
namespace rms = dialog_items::rms_settings;

// The two window-length dialogs differ only in their numbers. The rate is the text the module
// fills in, and the note may be overlapped by the user item that draws it.
Layout WindowLengthLayout(int16_t id, int16_t count, int16_t ok, int16_t cancel, int16_t field,
                          int16_t rate, int16_t note, int16_t noteBox) {
  return {id,
          count,
          {{ok, Kind::kButton},
           {cancel, Kind::kButton},
           {field, Kind::kEditText},
           {noteBox, Kind::kUser}},
          rate,
          {note, noteBox},
          {}};
}

namespace noise_length = dialog_items::noise_window_length;
namespace rms_length = dialog_items::rms_window_length;

const Layout kLayouts[] = {
    {kNoiseSettingsDialog,
     noise::kItemCount,
     {{noise::kOK, Kind::kButton},
      {noise::kCancel, Kind::kButton},
      {noise::kSourcePopup, Kind::kPopup},
      {noise::kWindowPopup, Kind::kPopup},
      {noise::kMovingButton, Kind::kRadioButton},
      {noise::kBlockButton, Kind::kRadioButton},
      {noise::kRawButton, Kind::kRadioButton},
      {noise::kComputedButton, Kind::kRadioButton},
      {noise::kIntervalLabel, Kind::kUser},
      {noise::kDeviationButton, Kind::kRadioButton},
      {noise::kPowerButton, Kind::kRadioButton},
      {noise::kOutputExplanation, Kind::kUser},
      {noise::kWindowRate, Kind::kUser}},
     0,
     {},
     {{noise::kMovingButton, noise::kBlockButton}, {noise::kRawButton, noise::kComputedButton}}},
    {kRMSSettingsDialog,
     rms::kItemCount,
     {{rms::kOK, Kind::kButton},
      {rms::kCancel, Kind::kButton},
      {rms::kSourcePopup, Kind::kPopup},
      {rms::kWindowPopup, Kind::kPopup},
      {rms::kMovingButton, Kind::kRadioButton},
      {rms::kBlockButton, Kind::kRadioButton},
      {rms::kRawButton, Kind::kRadioButton},
      {rms::kComputedButton, Kind::kRadioButton},
      {rms::kIntervalLabel, Kind::kUser},
      {rms::kWindowRate, Kind::kUser}},
     0,
     {},
     {{rms::kMovingButton, rms::kBlockButton}, {rms::kRawButton, rms::kComputedButton}}},
    WindowLengthLayout(kNoiseWindowDialog, noise_length::kItemCount, noise_length::kOK,
                       noise_length::kCancel, noise_length::kLengthField, noise_length::kLengthRate,
                       noise_length::kNote, noise_length::kNoteBox),
    WindowLengthLayout(kRMSWindowDialog, rms_length::kItemCount, rms_length::kOK,
                       rms_length::kCancel, rms_length::kLengthField, rms_length::kLengthRate,
                       rms_length::kNote, rms_length::kNoteBox),
};

// Looks the item up in the layout's list and falls back to static text, which lets the table leave
// plain labels out.
Kind KindIn(const Layout& layout, int16_t item) {
  for (const auto& [number, kind] : layout.items) {
    if (number == item) return kind;
  }
  return Kind::kStaticText;
}

TEST_F(ModuleDialogsTest, ItemsHaveTheNumbersAndKindsTheModuleWorksWith) {
  for (const Layout& layout : kLayouts) {
    SCOPED_TRACE("dialog " + std::to_string(layout.id));
    DialogRef dialog = Load(layout.id);
    // Ends the whole test, not just this round of the loop, since a null dialog cannot be examined
    // further.
    ASSERT_NE(dialog, nullptr);
    // Checked before the loop so that the item numbers asked for below all exist.
    ASSERT_EQ(CountDITL(dialog), layout.count);
    for (int16_t item = 1; item <= layout.count; ++item) {
      const Kind kind = KindIn(layout, item);
      EXPECT_EQ(GetDialogItemKind(dialog, item), kind) << "item " << item;
      // Static texts and user items only show something, so they must be disabled.
      if (kind == Kind::kStaticText || kind == Kind::kUser) {
        EXPECT_FALSE(IsDialogItemEnabled(dialog, item)) << "item " << item << " takes no clicks";
      }
      // Labels need their text in the resource; the one the module fills in may be empty there.
      if (kind == Kind::kStaticText && item != layout.filledText) {
        EXPECT_FALSE(Text(dialog, item).empty()) << "item " << item;
      }
    }
    EXPECT_EQ(Text(dialog, kOK), "OK");
    EXPECT_EQ(Text(dialog, kCancel), "Cancel");
    EXPECT_FALSE(IsWindowVisible(GetDialogWindow(dialog))) << "the host shows it";
  }
}

TEST_F(ModuleDialogsTest, SettingsTitlesHoldTheChannelPlaceAndThePopupsTheirMenus) {
  for (int16_t id : {kNoiseSettingsDialog, kRMSSettingsDialog}) {
    SCOPED_TRACE("dialog " + std::to_string(id));
    DialogRef dialog = Load(id);
    ASSERT_NE(dialog, nullptr);
    const std::string title = Title(dialog);
    // ^0 is the marker that ParamText replaces in dialog texts; without it the title would have no
    // place for the channel.
    EXPECT_NE(title.find("^0"), std::string::npos) << title;

    EXPECT_EQ(CountMenuItems(GetDialogItemMenu(dialog, kSourcePopup)), 0)
        << "the host fills the sources";
    MenuRef window = GetDialogItemMenu(dialog, kWindowPopup);
    std::vector<std::string> texts;
    // Menu items count from 1, while the vector starts at 0, so texts[8] is choice 9.
    for (int16_t item = 1; item <= CountMenuItems(window); ++item) {
      Str255 text;
      GetMenuItemText(window, item, text);
      texts.push_back(Str255Bytes(text));
      EXPECT_TRUE(IsMenuItemEnabled(window, item));
    }
    ASSERT_EQ(texts.size(), 9u);
    // The first seven choices are compared in order, because a choice is known by its place in the
    // menu. The eighth is only counted, and of the ninth just the ending is checked.
    EXPECT_EQ(
        std::vector<std::string>(texts.begin(), texts.begin() + 7),
        (std::vector<std::string>{"20 ms", "50 ms", "100 ms", "200 ms", "500 ms", "1 s", "2 s"}));
    // The byte C9 is the ellipsis in MacRoman, the encoding of the menu texts.
    EXPECT_EQ(texts[8].back(), '\xC9') << "choice 9 opens a dialog: " << texts[8];
    // Menus are told apart by ID, so the two popups of one dialog must differ, and below so must
    // the window popups of the two settings dialogs.
    EXPECT_NE(GetMenuID(window), GetMenuID(GetDialogItemMenu(dialog, kSourcePopup)));
  }
  EXPECT_NE(GetMenuID(GetDialogItemMenu(Load(kNoiseSettingsDialog), noise::kWindowPopup)),
            GetMenuID(GetDialogItemMenu(Load(kRMSSettingsDialog), rms::kWindowPopup)));
}

TEST_F(ModuleDialogsTest, LayoutsKeepItemsApartInsideTheWindowWithOkBottomRight) {
  for (const Layout& layout : kLayouts) {
    SCOPED_TRACE("dialog " + std::to_string(layout.id));
    DialogRef dialog = Load(layout.id);
    ASSERT_NE(dialog, nullptr);
    Rect window;
    // The port's bounds are in the window's own coordinates, like the item rectangles, so the two
    // can be compared directly.
    GetWindowPortBounds(GetDialogWindow(dialog), &window);
    const Rect ok = ItemRect(dialog, kOK);
    const Rect cancel = ItemRect(dialog, kCancel);
    EXPECT_EQ(ok.top, cancel.top);
    EXPECT_LT(cancel.right, ok.left) << "Cancel is left of OK";
    for (int16_t item = 1; item <= layout.count; ++item) {
      const Rect rect = ItemRect(dialog, item);
      EXPECT_TRUE(rect.top >= 0 && rect.left >= 0 && rect.bottom <= window.bottom &&
                  rect.right <= window.right && rect.top < rect.bottom && rect.left < rect.right)
          << "item " << item << " lies inside the window";
      // Together with the check of the bottom edge this makes OK the lower right corner of the
      // layout: no item reaches further right or further down.
      EXPECT_LE(rect.right, ok.right) << "item " << item;
      if (item != kOK) {
        EXPECT_LE(rect.bottom, ok.bottom) << "item " << item;
      }
      // Starting after item visits each pair once, with the smaller number first. The pair in
      // drawnOver therefore has to name the lower number first as well, or it would not be
      // recognised and the overlap would be reported.
      for (int16_t other = item + 1; other <= layout.count; ++other) {
        // The note of the window-length dialog is drawn by its user item where it would lie.
        if (std::pair{item, other} == layout.drawnOver) continue;
        EXPECT_FALSE(Overlap(rect, ItemRect(dialog, other)))
            << "items " << item << " and " << other << " overlap";
      }
    }
    for (const auto& [first, second] : layout.radioPairs) {
      const Rect a = ItemRect(dialog, first);
      const Rect b = ItemRect(dialog, second);
      // Sharing a left edge means one stands above the other, sharing a top edge that they are
      // side by side; either will do.
      EXPECT_TRUE(a.left == b.left || a.top == b.top)
          << "radio buttons " << first << " and " << second << " share a column or a row";
    }
  }
}

}  // namespace
