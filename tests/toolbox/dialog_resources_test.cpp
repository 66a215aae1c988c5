/*
 * Checks the conversion between dialog resource templates and their big-endian bytes: item lists
 * (DITL), dialogs (DLOG), controls (CNTL) and menus (MENU). Bytes written out by hand pin the item
 * list layout in both directions, while the other three are encoded, decoded again and compared by
 * field. The later tests pass templates that the layout cannot express and data that is cut short,
 * too long or contradictory, and expect a ResourceFormatError whose message names the part
 * concerned.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "toolbox/dialog_resources.h"

namespace {

std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
  return {values.begin(), values.end()};
}

// The left part is taken by value, so the shared kButtonHeader can be passed in without being
// changed.
std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The message with which call is refused, or "accepted".
std::string RefusalOf(const std::function<void()>& call) {
  // Only a ResourceFormatError counts as a refusal; another exception escapes and fails the test.
  // Callers search the result for a piece of the message, which "accepted" does not contain, so
  // data that is let through fails them too.
  try {
    call();
  } catch (const ResourceFormatError& error) {
    return error.what();
  }
  return "accepted";
}

TEST(DialogResourcesTest, ItemListHasTheClassicLayout) {
  const std::vector<ItemTemplate> items = {
      {ItemTemplateKind::kButton, {10, 20, 30, 40}, true, "OK", 0},
      {ItemTemplateKind::kControl, {1, 2, 3, 4}, false, "", 128},
      {ItemTemplateKind::kStaticText, {0, 0, 16, 100}, false, "abc", 0},
      {ItemTemplateKind::kUser, {5, 6, 7, 8}, true, "", 0},
  };
  // The leading word is the item count minus one. An item has four zero bytes, its rectangle as
  // top, left, bottom, right, a kind byte, a length byte and the data, with a pad byte if that
  // length is odd. Disabling adds 0x80 to the kind: static text is 8, so here it is 0x88.
  const auto expected = Bytes({
      0x00, 0x03,                                                        // four items
      0, 0, 0, 0, 0, 10, 0, 20, 0, 30, 0, 40, 0x04, 2, 'O', 'K',         // button
      0, 0, 0, 0, 0, 1, 0, 2, 0, 3, 0, 4, 0x87, 2, 0x00, 0x80,           // disabled control, CNTL
                                                                         // 128
      0, 0, 0, 0, 0, 0, 0, 0, 0, 16, 0, 100, 0x88, 3, 'a', 'b', 'c', 0,  // padded to even
      0, 0, 0, 0, 0, 5, 0, 6, 0, 7, 0, 8, 0x00, 0,                       // user item
  });
  EXPECT_EQ(EncodeItemList(items), expected);

  const auto decoded = DecodeItemList(expected);
  ASSERT_EQ(decoded.size(), 4u);
  EXPECT_EQ(decoded[0].text, "OK");
  EXPECT_EQ(decoded[1].kind, ItemTemplateKind::kControl);
  EXPECT_EQ(decoded[1].controlID, 128);
  EXPECT_FALSE(decoded[1].enabled);
  EXPECT_EQ(decoded[2].text, "abc");
  EXPECT_EQ(decoded[3].rect.right, 8);
  // As a signed word 0xFFFF is -1, and one more than that is zero items.
  EXPECT_TRUE(DecodeItemList(Bytes({0xFF, 0xFF})).empty()) << "0xFFFF announces no items";
}

TEST(DialogResourcesTest, DialogControlAndMenuTemplatesRoundTrip) {
  const DialogTemplate dialog{{40, 50, 300, 450}, 5, true, false, -7, 3910, "RMS of ^0", 0x280A};
  const auto dialogData = EncodeDialogTemplate(dialog);
  // 20 header bytes, the length byte and 9 title bytes make 30, already even, so the position
  // follows without a pad byte.
  EXPECT_EQ(dialogData.size(), 20u + 1 + 9 + 2) << "title, then the position, word-aligned";
  const auto dialogBack = DecodeDialogTemplate(dialogData);
  EXPECT_EQ(dialogBack.bounds.bottom, 300);
  EXPECT_EQ(dialogBack.refCon, -7);
  EXPECT_EQ(dialogBack.itemListID, 3910);
  EXPECT_EQ(dialogBack.title, "RMS of ^0");
  EXPECT_EQ(dialogBack.position, 0x280A);
  // Without a position, a pad byte after the title or none at all are both accepted.
  auto bare = EncodeDialogTemplate({{0, 0, 1, 1}, 0, false, false, 0, 1, "ab", std::nullopt});
  // 20 + 1 + 2 is odd, yet no pad byte is written when no position follows.
  EXPECT_EQ(bare.size(), 23u);
  EXPECT_FALSE(DecodeDialogTemplate(bare).position);
  bare.push_back(0);
  EXPECT_FALSE(DecodeDialogTemplate(bare).position);

  // A popup reuses the range fields: min holds the ID of its MENU and max the width of its label.
  const ControlTemplate popup{{8, 9, 28, 200}, 0, true, 40, 3913, kPopupProcID, 0, "Length:"};
  const auto control = DecodeControlTemplate(EncodeControlTemplate(popup));
  EXPECT_EQ(control.min, 3913);
  EXPECT_EQ(control.max, 40);
  EXPECT_EQ(control.procID, kPopupProcID);
  EXPECT_EQ(control.title, "Length:");

  MenuTemplate menu{3913, 0, 0, 0, true, "Window", {{"20 ms"}, {"Other\xC9"}}};
  menu.items[1].enabled = false;
  menu.items[1].mark = 0x12;
  const auto menuData = EncodeMenuTemplate(menu);
  // The enable flags are the four bytes from offset 10, highest first. Bit 0 is the whole menu and
  // bit n is item n, so disabling only item 2 gives 0xFFFFFFFB.
  EXPECT_EQ(menuData[10], 0xFF);
  EXPECT_EQ(menuData[13], 0xFB) << "bit 2 (item 2) is clear";
  EXPECT_EQ(menuData.back(), 0) << "a zero byte ends the items";
  const auto menuBack = DecodeMenuTemplate(menuData);
  ASSERT_EQ(menuBack.items.size(), 2u);
  EXPECT_TRUE(menuBack.items[0].enabled);
  EXPECT_FALSE(menuBack.items[1].enabled);
  EXPECT_EQ(menuBack.items[1].mark, 0x12);
  EXPECT_EQ(menuBack.items[1].text, "Other\xC9");
}

TEST(DialogResourcesTest, EncodersRefuseWhatTheLayoutCannotHold) {
  MenuTemplate menu{1, 0, 0, 0, true, "", {}};
  // With bit 0 taken by the menu, the 32 flags reach only to item 31. Item 32, at index 31, cannot
  // be stored as disabled.
  menu.items.resize(32, MenuItemTemplate{"x"});
  menu.items[31].enabled = false;
  EXPECT_NE(RefusalOf([&] { EncodeMenuTemplate(menu); }).find("items 1 to 31"), std::string::npos);
  // A zero length byte ends the items, so an empty text would cut the menu short.
  menu.items = {{""}};
  EXPECT_NE(RefusalOf([&] { EncodeMenuTemplate(menu); }).find("empty"), std::string::npos);
  const std::vector<ItemTemplate> longText = {
      {ItemTemplateKind::kStaticText, {}, true, std::string(256, 'x'), 0}};
  EXPECT_NE(RefusalOf([&] { EncodeItemList(longText); }).find("at most 255"), std::string::npos);
}

struct DamagedCase {
  const char* name;
  std::vector<uint8_t> data;
  const char* complaint;  // a part of the message
};

class DamagedItemListTest : public ::testing::TestWithParam<DamagedCase> {};

// A button item up to its length byte, which each case appends together with the text.
const std::vector<uint8_t> kButtonHeader = {0, 0, 0, 0, 0, 1, 0, 2, 0, 3, 0, 4, 0x04};

TEST_P(DamagedItemListTest, IsRefusedNamingTheProblem) {
  const std::string message = RefusalOf([] { DecodeItemList(GetParam().data); });
  EXPECT_NE(message.find(GetParam().complaint), std::string::npos) << message;
}

// The count word {0, 1} announces two items where one follows. Length 5 with two bytes left runs
// past the end, and length 1 leaves an odd end that needs a pad byte.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedItemListTest,
    ::testing::Values(
        DamagedCase{"empty", {}, "the DITL item count"},
        DamagedCase{"more_items_announced",
                    Concat(Bytes({0, 1}), Concat(kButtonHeader, {2, 'O', 'K'})),
                    "DITL item 2 of the 2 announced"},
        DamagedCase{"text_beyond_the_end",
                    Concat(Bytes({0, 0}), Concat(kButtonHeader, {5, 'O', 'K'})),
                    "lies outside the DITL data"},
        DamagedCase{"pad_byte_missing", Concat(Bytes({0, 0}), Concat(kButtonHeader, {1, 'O'})),
                    "the pad byte"},
        DamagedCase{"unknown_kind", Bytes({0, 0, 0, 0, 0, 0, 0, 1, 0, 2, 0, 3, 0, 4, 32, 2, 0, 1}),
                    "has the kind 32"},
        DamagedCase{"control_without_id", Bytes({0, 0, 0, 0, 0, 0, 0, 1, 0, 2, 0, 3, 0, 4, 7, 0}),
                    "holds a 2-byte CNTL ID"},
        DamagedCase{"bytes_after_the_last_item",
                    Concat(Bytes({0, 0}), Concat(kButtonHeader, {2, 'O', 'K', 9})),
                    "1 unexpected byte follows the last DITL item"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DialogResourcesTest, DamagedDialogControlAndMenuAreRefused) {
  // The title's length byte is at offset 20, right after the header, so 19 bytes stop one short of
  // it.
  auto dialog = EncodeDialogTemplate({{0, 0, 1, 1}, 0, false, false, 0, 1, "abc", std::nullopt});
  EXPECT_NE(
      RefusalOf([&] { DecodeDialogTemplate(std::span(dialog).first(19)); }).find("the DLOG header"),
      std::string::npos);
  dialog[20] = 40;  // a title longer than the data
  EXPECT_NE(RefusalOf([&] { DecodeDialogTemplate(dialog); }).find("the DLOG title"),
            std::string::npos);

  auto control = EncodeControlTemplate({{}, 0, true, 0, 0, 0, 0, "Go"});
  control.push_back(1);
  EXPECT_NE(RefusalOf([&] { DecodeControlTemplate(control); }).find("unexpected byte"),
            std::string::npos);

  // Without the zero byte the decoder cannot tell a missing end from a missing second item, so its
  // message names both.
  auto menu = EncodeMenuTemplate({1, 0, 0, 0, true, "T", {{"a"}}});
  menu.pop_back();  // the zero byte that ends the items
  EXPECT_NE(
      RefusalOf([&] { DecodeMenuTemplate(menu); }).find("the end of the items, or MENU item 2"),
      std::string::npos);
  menu.pop_back();  // and a byte of the item's marks
  EXPECT_NE(RefusalOf([&] { DecodeMenuTemplate(menu); }).find("the marks of MENU item 1"),
            std::string::npos);
}

}  // namespace
