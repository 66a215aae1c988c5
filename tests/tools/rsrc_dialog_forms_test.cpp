/*
 * Tests how the rsrc tool handles dialog, item list, control and menu resources written as
 * readable JSON forms. Good sources make a round trip: JSON is compiled, the result is dumped to
 * JSON, and that dump must compile to identical bytes. Data that the forms cannot express must
 * come out as raw bytes instead and survive the same trip. A table of bad sources then checks the
 * exit status and the message for each problem.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rsrc_fixture.h"
#include "toolbox/dialog_resources.h"
#include "toolbox/resource_file.h"

namespace {

// The fixture reads a file into a string, while DecodeResourceFile is given uint8_t data, so each
// char is converted here.
std::vector<uint8_t> FileBytes(const std::string& text) {
  return {text.begin(), text.end()};
}

// The source uses all seven item kinds, a popup and a plain control, and menus with and without
// items. Optional keys are given in some entries and left out in others, so both explicit values
// and defaults go through the round trip.
TEST_F(RsrcTest, DialogFormsCompileDumpAndCompileToTheSameBytes) {
  const std::string source = Write("dialog.json", R"({"resources": [
    {"type": "DLOG", "id": 128, "dialog": {"bounds": [40, 40, 200, 300], "procID": 5,
      "itemList": 128, "title": "Settings for ^0", "position": 10250}},
    {"type": "DLOG", "id": 129, "dialog": {"bounds": [0, 0, 10, 10], "procID": 1,
      "visible": true, "goAway": true, "refCon": -1, "itemList": 128, "title": "x"}},
    {"type": "DITL", "id": 128, "items": [
      {"kind": "button", "rect": [130, 200, 150, 260], "text": "OK"},
      {"kind": "static", "rect": [10, 10, 26, 250], "enabled": false, "text": "Odd"},
      {"kind": "edit", "rect": [30, 10, 46, 80]},
      {"kind": "control", "rect": [50, 10, 70, 250], "control": 130},
      {"kind": "user", "rect": [80, 10, 90, 250], "enabled": false},
      {"kind": "radio", "rect": [94, 10, 110, 120], "text": "Moving"},
      {"kind": "checkbox", "rect": [94, 130, 110, 250], "text": "\u221e"}]},
    {"type": "CNTL", "id": 130, "control": {"rect": [50, 10, 70, 250], "procID": 1008,
      "title": "Length:", "menu": 131, "titleWidth": 60}},
    {"type": "CNTL", "id": 132, "control": {"rect": [0, 0, 20, 60], "procID": 1, "value": 1,
      "visible": false, "min": 0, "max": 1, "refCon": 7}},
    {"type": "MENU", "id": 131, "menu": {"id": 131, "title": "Window", "items": [
      "20 ms", {"text": "Other\u2026", "enabled": false, "mark": 18, "key": "O"}]}},
    {"type": "MENU", "id": 133, "menu": {"id": 133, "title": "", "enabled": false,
      "procID": 63, "width": 1, "height": 2, "items": []}}
  ]})");
  const std::string out = Path("out.rsrc");
  const RunResult compiled = Rsrc({"compile", out, source});
  ASSERT_EQ(compiled.status, 0) << compiled.output;

  const RunResult dumped = Rsrc({"dump", out});
  ASSERT_EQ(dumped.status, 0) << dumped.output;
  for (const char* shown : {"\"dialog\"", "\"items\"", "\"control\"", "\"menu\"",
                            "\"titleWidth\": 60", "\"Other\u2026\"", "\"position\": 10250"}) {
    EXPECT_NE(dumped.output.find(shown), std::string::npos) << shown << " in\n" << dumped.output;
  }
  // A resource that the dump could not show in its form would appear as "bytes". Without this
  // check the comparison below could pass on raw bytes alone.
  EXPECT_EQ(dumped.output.find("\"bytes\""), std::string::npos) << dumped.output;
  const std::string again = Path("again.rsrc");
  const RunResult recompiled = Rsrc({"compile", again, Write("dumped.json", dumped.output)});
  ASSERT_EQ(recompiled.status, 0) << recompiled.output;
  // Comparing whole files also covers the fields that have no check of their own, such as the DLOG
  // bounds: a value lost or changed by the dump would alter the bytes.
  EXPECT_EQ(Read(again), Read(out));

  // The compiled data are the classic records.
  for (const Resource& resource : DecodeResourceFile(FileBytes(Read(out)))) {
    // The round trip alone would not notice an encoder and a dump that share the same mistake, so
    // selected fields are also compared with the values in the source.
    if (resource.type == kItemListType) {
      const auto items = DecodeItemList(resource.data);
      ASSERT_EQ(items.size(), 7u);
      EXPECT_EQ(items[1].text, "Odd");
      EXPECT_FALSE(items[1].enabled);
      EXPECT_EQ(items[3].controlID, 130);
      // The infinity sign is the single byte 0xB0 in MacRoman, so the text is converted from UTF-8
      // when compiled.
      EXPECT_EQ(items[6].text, "\xB0");
    } else if (resource.type == kControlType && resource.id == 130) {
      const auto control = DecodeControlTemplate(resource.data);
      EXPECT_EQ(control.min, 131) << "a popup keeps its MENU ID in min";
      EXPECT_EQ(control.max, 60);
    } else if (resource.type == kMenuType && resource.id == 131) {
      const auto menu = DecodeMenuTemplate(resource.data);
      ASSERT_EQ(menu.items.size(), 2u);
      EXPECT_EQ(menu.items[1].text, "Other\xC9");
      EXPECT_FALSE(menu.items[1].enabled);
      EXPECT_EQ(menu.items[1].key, 'O');
    }
  }
}

// Neither resource fits its JSON form without loss, so a dump that used the form would compile to
// different bytes. Both must fall back to bytes, and the dump as a whole must still succeed.
TEST_F(RsrcTest, DamagedDialogResourcesAreDumpedAsBytes) {
  // A list of one item, laid out by hand: the count less one (0), four placeholder bytes, the
  // rectangle 1, 2, 3, 4, the type 32, a data length of 2 and the two data bytes. The form has no
  // kind for type 32.
  const std::vector<uint8_t> items = {0, 0, 0, 0, 0, 0,  0, 1, 0,
                                      2, 0, 3, 0, 4, 32, 2, 0, 1};  // icon
  auto menu = EncodeMenuTemplate({1, 0, 0, 0, true, "T", {{"a"}}});
  // Five two-byte fields come first, so offset 10 is the top byte of the 32-bit enable flags. 0x7F
  // clears bit 31, which belongs to item 31, but this menu has one item and the form has nowhere
  // to record that.
  menu[10] = 0x7F;  // the flag of an item position beyond the last is clear
  const auto bytes = EncodeResourceFile(
      {{kItemListType, 1, false, "", 0, items}, {kMenuType, 1, false, "", 0, menu}});
  const std::string file = Write("odd.rsrc", std::string(bytes.begin(), bytes.end()));

  const RunResult dumped = Rsrc({"dump", file});
  ASSERT_EQ(dumped.status, 0) << dumped.output;
  EXPECT_EQ(dumped.output.find("\"items\""), std::string::npos) << dumped.output;
  EXPECT_EQ(dumped.output.find("\"menu\""), std::string::npos) << dumped.output;
  const std::string again = Path("again.rsrc");
  ASSERT_EQ(Rsrc({"compile", again, Write("dumped.json", dumped.output)}).status, 0);
  EXPECT_EQ(Read(again), Read(file));
}

// One refused source. The name becomes part of the test's name, so it may hold only letters,
// digits and underscores. The resource is a std::string because the long_title case is joined
// together at run time.
struct BadSource {
  const char* name;
  std::string resource;
  const char* message;
};

// RsrcTest already derives from testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class BadDialogSourceTest : public RsrcTest, public ::testing::WithParamInterface<BadSource> {};

// The case supplies a single resource object, and the wrapper makes it the first of its source,
// which is why the expected messages say "resource 1".
TEST_P(BadDialogSourceTest, IsRefusedNamingTheResourceAndTheProblem) {
  const std::string source =
      Write("bad.json", std::string(R"({"resources": [)") + GetParam().resource + "]}");
  const RunResult result = Rsrc({"compile", Path("out.rsrc"), source});
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.output.find(GetParam().message), std::string::npos) << result.output;
}

// Some cases sit just beyond a limit. The 256 letters of long_title are one more than a length
// byte can count. In late_item_disabled, 31 plain items come before the disabled one, because the
// 32 enable flags serve the menu itself and items 1 to 31, leaving none for item 32. In
// popup_with_min, procID 1008 makes the control a popup, whose min already holds the MENU ID, so a
// separate "min" would compete with "menu".
INSTANTIATE_TEST_SUITE_P(
    Cases, BadDialogSourceTest,
    ::testing::Values(
        BadSource{"unknown_kind",
                  R"({"type": "DITL", "id": 1, "items": [{"kind": "slider", "rect": [0,0,1,1]}]})",
                  "resource 1 (DITL 1): item 1: \"kind\" is \"slider\"; it must be one of "
                  "\"button\", \"checkbox\", \"radio\", \"static\", \"edit\", \"user\", "
                  "\"control\""},
        BadSource{"short_rect",
                  R"({"type": "DITL", "id": 1, "items": [{"kind": "user", "rect": [0,0,1]}]})",
                  "item 1: \"rect\" must be [top, left, bottom, right]"},
        BadSource{"text_on_a_user_item",
                  R"({"type": "DITL", "id": 1, "items": [{"kind": "user", "rect": [0,0,1,1],
                     "text": "x"}]})",
                  "item 1: unknown key \"text\"; the keys here are \"kind\", \"rect\", "
                  "\"enabled\""},
        BadSource{"missing_item_list",
                  R"({"type": "DLOG", "id": 1, "dialog": {"bounds": [0,0,1,1], "procID": 5,
                     "title": ""}})",
                  "resource 1 (DLOG 1): \"dialog\": \"itemList\" is missing"},
        BadSource{"popup_with_min",
                  R"({"type": "CNTL", "id": 1, "control": {"rect": [0,0,1,1], "procID": 1008,
                     "min": 5}})",
                  "a popup gives its MENU ID as \"menu\" and its title width as \"titleWidth\""},
        BadSource{"late_item_disabled",
                  R"({"type": "MENU", "id": 1, "menu": {"id": 1, "title": "", "items": [
                     "1","2","3","4","5","6","7","8","9","10","11","12","13","14","15","16",
                     "17","18","19","20","21","22","23","24","25","26","27","28","29","30",
                     "31", {"text": "32", "enabled": false}]}})",
                  "MENU item 32 cannot be disabled"},
        BadSource{"empty_menu_item",
                  R"({"type": "MENU", "id": 1, "menu": {"id": 1, "title": "", "items": [""]}})",
                  "the text of MENU item 1 is empty"},
        BadSource{"long_title",
                  R"({"type": "DLOG", "id": 1, "dialog": {"bounds": [0,0,1,1], "procID": 5,
                     "itemList": 1, "title": ")" +
                      std::string(256, 'A') + R"("}})",
                  "\"title\" is 256 bytes in MacRoman; at most 255 fit"},
        BadSource{"form_for_another_type",
                  R"({"type": "STR#", "id": 1, "menu": {"id": 1, "title": "", "items": []}})",
                  "\"menu\" is a content form for MENU resources only"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
