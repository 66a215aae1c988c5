#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolbox/dialogs.h"
#include "toolbox/menus.h"
#include "toolbox/resources.h"
#include "toolbox/text.h"
#include "toolbox/windows.h"

namespace {

using Kind = DialogItemKind;

class ModuleDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    refNum_ = OpenResFile(MODULE_DIALOGS_PATH, &error);
    ASSERT_GT(refNum_, 0) << error;
  }
  void TearDown() override {
    for (DialogRef dialog : dialogs_) DisposeDialog(dialog);
    if (refNum_ > 0) CloseResFile(refNum_);
  }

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

bool Overlap(const Rect& a, const Rect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The kinds of the items that the module's code works with; every other item is a static text.
struct Layout {
  int16_t id;
  int16_t count;
  std::vector<std::pair<int16_t, Kind>> items;
};

const Layout kLayouts[] = {
    {3802,
     25,
     {{1, Kind::kButton},
      {2, Kind::kButton},
      {6, Kind::kPopup},
      {8, Kind::kPopup},
      {10, Kind::kRadioButton},
      {11, Kind::kRadioButton},
      {14, Kind::kRadioButton},
      {15, Kind::kRadioButton},
      {17, Kind::kUser},
      {18, Kind::kRadioButton},
      {19, Kind::kRadioButton},
      {23, Kind::kUser},
      {25, Kind::kUser}}},
    {3910,
     19,
     {{1, Kind::kButton},
      {2, Kind::kButton},
      {6, Kind::kPopup},
      {8, Kind::kPopup},
      {10, Kind::kRadioButton},
      {11, Kind::kRadioButton},
      {14, Kind::kRadioButton},
      {15, Kind::kRadioButton},
      {18, Kind::kUser},
      {19, Kind::kUser}}},
    {3803, 8, {{1, Kind::kButton}, {2, Kind::kButton}, {4, Kind::kEditText}, {8, Kind::kUser}}},
    {3911, 8, {{1, Kind::kButton}, {2, Kind::kButton}, {4, Kind::kEditText}, {8, Kind::kUser}}},
};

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
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(CountDITL(dialog), layout.count);
    for (int16_t item = 1; item <= layout.count; ++item) {
      const Kind kind = KindIn(layout, item);
      EXPECT_EQ(GetDialogItemKind(dialog, item), kind) << "item " << item;
      if (kind == Kind::kStaticText || kind == Kind::kUser) {
        EXPECT_FALSE(IsDialogItemEnabled(dialog, item)) << "item " << item << " takes no clicks";
      }
      if (kind == Kind::kStaticText && !(layout.count == 8 && item == 7)) {
        EXPECT_FALSE(Text(dialog, item).empty()) << "item " << item;
      }
    }
    EXPECT_EQ(Text(dialog, 1), "OK");
    EXPECT_EQ(Text(dialog, 2), "Cancel");
    EXPECT_FALSE(IsWindowVisible(GetDialogWindow(dialog))) << "the host shows it";
  }
}

TEST_F(ModuleDialogsTest, SettingsTitlesHoldTheChannelPlaceAndThePopupsTheirMenus) {
  for (int16_t id : {3802, 3910}) {
    SCOPED_TRACE("dialog " + std::to_string(id));
    DialogRef dialog = Load(id);
    ASSERT_NE(dialog, nullptr);
    const std::string title = Title(dialog);
    EXPECT_NE(title.find("^0"), std::string::npos) << title;

    EXPECT_EQ(CountMenuItems(GetDialogItemMenu(dialog, 6)), 0) << "the host fills the sources";
    MenuRef window = GetDialogItemMenu(dialog, 8);
    std::vector<std::string> texts;
    for (int16_t item = 1; item <= CountMenuItems(window); ++item) {
      Str255 text;
      GetMenuItemText(window, item, text);
      texts.push_back(Str255Bytes(text));
      EXPECT_TRUE(IsMenuItemEnabled(window, item));
    }
    ASSERT_EQ(texts.size(), 9u);
    EXPECT_EQ(
        std::vector<std::string>(texts.begin(), texts.begin() + 7),
        (std::vector<std::string>{"20 ms", "50 ms", "100 ms", "200 ms", "500 ms", "1 s", "2 s"}));
    EXPECT_EQ(texts[8].back(), '\xC9') << "choice 9 opens a dialog: " << texts[8];
    EXPECT_NE(GetMenuID(window), GetMenuID(GetDialogItemMenu(dialog, 6)));
  }
  EXPECT_NE(GetMenuID(GetDialogItemMenu(Load(3802), 8)),
            GetMenuID(GetDialogItemMenu(Load(3910), 8)));
}

TEST_F(ModuleDialogsTest, LayoutsKeepItemsApartInsideTheWindowWithOkBottomRight) {
  for (const Layout& layout : kLayouts) {
    SCOPED_TRACE("dialog " + std::to_string(layout.id));
    DialogRef dialog = Load(layout.id);
    ASSERT_NE(dialog, nullptr);
    Rect window;
    GetWindowPortBounds(GetDialogWindow(dialog), &window);
    const Rect ok = ItemRect(dialog, 1);
    const Rect cancel = ItemRect(dialog, 2);
    EXPECT_EQ(ok.top, cancel.top);
    EXPECT_LT(cancel.right, ok.left) << "Cancel is left of OK";
    for (int16_t item = 1; item <= layout.count; ++item) {
      const Rect rect = ItemRect(dialog, item);
      EXPECT_TRUE(rect.top >= 0 && rect.left >= 0 && rect.bottom <= window.bottom &&
                  rect.right <= window.right && rect.top < rect.bottom && rect.left < rect.right)
          << "item " << item << " lies inside the window";
      EXPECT_LE(rect.right, ok.right) << "item " << item;
      if (item != 1) {
        EXPECT_LE(rect.bottom, ok.bottom) << "item " << item;
      }
      for (int16_t other = item + 1; other <= layout.count; ++other) {
        // The note of the window-length dialog is drawn by item 8 where it would lie.
        if (layout.count == 8 && item == 6 && other == 8) continue;
        EXPECT_FALSE(Overlap(rect, ItemRect(dialog, other)))
            << "items " << item << " and " << other << " overlap";
      }
    }
    for (const auto& [first, second] :
         std::vector<std::pair<int16_t, int16_t>>{{10, 11}, {14, 15}}) {
      if (layout.count == 8) break;
      const Rect a = ItemRect(dialog, first);
      const Rect b = ItemRect(dialog, second);
      EXPECT_TRUE(a.left == b.left || a.top == b.top)
          << "radio buttons " << first << " and " << second << " share a column or a row";
    }
  }
}

}  // namespace
