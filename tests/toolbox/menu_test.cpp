/*
 * Checks menus as objects, as members of the menu list and as popups. The fixture encodes a
 * four-item MENU resource, loads it as menu_ and verifies afterwards that no menu was leaked.
 * Inserting a menu into the list makes it findable by ID and is needed before PopUpMenuSelect
 * gives a choice. A tracker callback stands in for the user there, so a test decides which item is
 * picked.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "../support/temp_resource_file.h"
#include "toolbox/dialog_resources.h"
#include "toolbox/menus.h"
#include "toolbox/text.h"

namespace {

class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MenuTemplate window{3913, 0, 0, 0, true, "Window length", {}};
    for (const char* text : {"20 ms", "50 ms", "100 ms", "Other\xC9"}) {
      window.items.push_back({text});
    }
    // Indexes count from 0 and menu items from 1: item 3 is disabled and item 2 carries a mark.
    window.items[2].enabled = false;
    window.items[1].mark = 0x12;
    Resource resource;
    resource.type = kMenuType;
    resource.id = 3913;
    resource.data = EncodeMenuTemplate(window);
    file_ = std::make_unique<TempResourceFile>(std::vector<Resource>{resource});
    menu_ = GetMenu(3913);
    ASSERT_NE(menu_, nullptr);
  }
  void TearDown() override {
    // The tracker is shared by all tests and may hold references to a finished test's local
    // variables, so it is removed first.
    SetPopUpMenuTracker({});
    DisposeMenu(menu_);
    EXPECT_EQ(LiveMenuCount(), menusAtStart_);
  }

  const int32_t menusAtStart_ = LiveMenuCount();
  std::unique_ptr<TempResourceFile> file_;
  MenuRef menu_ = nullptr;
};

TEST_F(MenuTest, MenuFromItsResourceHasItsTextsFlagsAndCheckMarks) {
  EXPECT_EQ(GetMenuID(menu_), 3913);
  Str255 text;
  GetMenuTitle(menu_, text);
  EXPECT_EQ(Str255Bytes(text), "Window length");
  ASSERT_EQ(CountMenuItems(menu_), 4);
  GetMenuItemText(menu_, 4, text);
  EXPECT_EQ(Str255Bytes(text), "Other\xC9");
  EXPECT_FALSE(IsMenuItemEnabled(menu_, 3));
  // Item 0 stands for the menu as a whole.
  EXPECT_TRUE(IsMenuItemEnabled(menu_, 0));
  EXPECT_TRUE(IsMenuItemChecked(menu_, 2)) << "the mark of the resource";

  CheckMenuItem(menu_, 2, false);
  CheckMenuItem(menu_, 4, true);
  EXPECT_FALSE(IsMenuItemChecked(menu_, 2));
  EXPECT_TRUE(IsMenuItemChecked(menu_, 4));
  CheckMenuItem(menu_, 9, true);  // no such item: nothing happens
  EXPECT_FALSE(IsMenuItemChecked(menu_, 9));

  MenuRef second = GetMenu(3913);
  EXPECT_NE(second, menu_) << "every GetMenu makes a menu of its own";
  // The mark of item 2 was removed from menu_ above, but the new menu has it again, since it is
  // built from the unchanged resource.
  EXPECT_TRUE(IsMenuItemChecked(second, 2));
  DisposeMenu(second);

  std::string error;
  EXPECT_EQ(GetMenu(1, &error), nullptr);
  EXPECT_EQ(error, "there is no MENU 1 in the resource chain");
}

TEST_F(MenuTest, ItemsCanBeAddedInsertedAndDeleted) {
  MenuRef menu = NewMenu(7, MakeStr255("Channels"));
  // The number given to an insertion is the item to insert after: 0 puts "a" in front, and 99 is
  // past the end, so "c" goes last. Deleting item 5 of three does nothing.
  AppendMenuItemText(menu, MakeStr255("b"));
  InsertMenuItemText(menu, MakeStr255("a"), 0);
  InsertMenuItemText(menu, MakeStr255("c"), 99);
  DeleteMenuItem(menu, 5);
  std::vector<std::string> texts;
  for (int16_t item = 1; item <= CountMenuItems(menu); ++item) {
    Str255 text;
    GetMenuItemText(menu, item, text);
    texts.push_back(Str255Bytes(text));
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"a", "b", "c"}));
  DeleteMenuItem(menu, 2);
  EXPECT_EQ(CountMenuItems(menu), 2);
  DisposeMenu(menu);
}

TEST_F(MenuTest, MenuListTakesHierarchicalMenusAndForgetsDeletedOnes) {
  EXPECT_EQ(GetMenuHandle(3913), nullptr);
  InsertMenu(menu_, hierMenu);
  EXPECT_EQ(GetMenuHandle(3913), menu_);
  EXPECT_TRUE(IsMenuHierarchical(3913));
  InsertMenu(menu_, 0);  // already there: stays as it is
  EXPECT_TRUE(IsMenuHierarchical(3913));
  // DeleteMenu only takes the menu out of the list. The menu itself lives on, and TearDown still
  // disposes of it.
  DeleteMenu(3913);
  EXPECT_EQ(GetMenuHandle(3913), nullptr);

  MenuRef bar = NewMenu(5, MakeStr255("File"));
  InsertMenu(bar, 0);
  EXPECT_FALSE(IsMenuHierarchical(5));
  DisposeMenu(bar);
  EXPECT_EQ(GetMenuHandle(5), nullptr) << "a disposed menu leaves the list";
}

TEST_F(MenuTest, PopUpMenuSelectAnswersWhatTheTrackerChooses) {
  InsertMenu(menu_, hierMenu);
  EXPECT_EQ(PopUpMenuSelect(menu_, 100, 200, 2), 0) << "no tracker: no choice";

  struct Seen {
    MenuRef menu;
    Point where;
    int16_t openOn;
  } seen{};
  int16_t answer = 4;
  // The lambda captures by reference, so changing the local answer later changes what the tracker
  // returns.
  SetPopUpMenuTracker([&](MenuRef menu, Point where, int16_t openOn) {
    seen = {menu, where, openOn};
    return answer;
  });
  // The result packs the menu ID into the high 16 bits and the item into the low ones. The
  // arguments are top before left, so 100 arrives as v and 200 as h.
  EXPECT_EQ(PopUpMenuSelect(menu_, 100, 200, 2), (3913 << 16) | 4);
  EXPECT_EQ(seen.menu, menu_);
  EXPECT_EQ(seen.where.v, 100);
  EXPECT_EQ(seen.where.h, 200);
  EXPECT_EQ(seen.openOn, 2);

  for (int16_t nothing : {0, 3, 5, -1}) {  // none, disabled, beyond the last, negative
    answer = nothing;
    EXPECT_EQ(PopUpMenuSelect(menu_, 0, 0, 1), 0) << "tracker answer " << nothing;
  }
  // Item 1 is enabled and would be a valid choice, so the zero can only come from disabling the
  // menu.
  answer = 1;
  DisableMenuItem(menu_, 0);
  EXPECT_EQ(PopUpMenuSelect(menu_, 0, 0, 1), 0) << "the whole menu is disabled";
  // Enabled again, so that the last check fails for the menu list alone.
  EnableMenuItem(menu_, 0);

  DeleteMenu(3913);
  EXPECT_EQ(PopUpMenuSelect(menu_, 0, 0, 1), 0) << "a menu outside the menu list";
}

}  // namespace
