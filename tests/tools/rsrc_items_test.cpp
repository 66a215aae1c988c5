/*
 * Tests the rsrc command that writes a C++ header of item numbers from the named items in DITL
 * sources. One test compares the generated constants with a sample source and confirms that the
 * item names stay out of the compiled resource. The others feed in bad item names and list names
 * that give no usable namespace, and check the message, the exit status and that no header is
 * written or replaced.
 */
#include <gtest/gtest.h>

#include <string>

#include "rsrc_fixture.h"

namespace {

// Three lists for three situations: a named list with an unnamed item between named ones, a list
// with no names at all, and a list whose name contains punctuation that cannot stand in a
// namespace.
constexpr char kTwoLists[] = R"json({"resources": [
  {"type": "DITL", "id": 3910, "name": "RMS settings", "items": [
    {"name": "OK", "kind": "button", "rect": [1, 2, 3, 4], "text": "OK"},
    {"kind": "static", "rect": [1, 2, 3, 4], "text": "free"},
    {"name": "SourcePopup", "kind": "control", "rect": [1, 2, 3, 4], "control": 7}]},
  {"type": "DITL", "id": 5, "items": [{"kind": "static", "rect": [1, 2, 3, 4]}]},
  {"type": "DITL", "id": 3911, "name": "RMS window-length (custom)", "items": [
    {"kind": "static", "rect": [1, 2, 3, 4]},
    {"name": "LengthField", "kind": "edit", "rect": [1, 2, 3, 4]}]}]})json";

TEST_F(RsrcTest, ItemsWritesTheNumbersOfNamedItemsPerList) {
  const std::string source = Write("dialogs.json", kTwoLists);
  const std::string out = Path("dialog_items.h");
  const RunResult run = Rsrc({"items", out, source});
  ASSERT_EQ(run.status, 0) << run.output;
  const std::string header = Read(out);
  // An unnamed item gets no constant but still takes up a number: the static text is item 2, so
  // SourcePopup is 3 and the count is 3.
  EXPECT_NE(header.find("namespace rms_settings {\n"
                        "constexpr int16_t kItemCount = 3;\n"
                        "constexpr int16_t kOK = 1;\n"
                        "constexpr int16_t kSourcePopup = 3;\n"
                        "}  // namespace rms_settings\n"),
            std::string::npos)
      << header;
  // The list name is put in lower case and each run of other characters becomes one underscore,
  // with none at the end: "RMS window-length (custom)" gives rms_window_length_custom.
  EXPECT_NE(header.find("namespace rms_window_length_custom {\n"
                        "constexpr int16_t kItemCount = 2;\n"
                        "constexpr int16_t kLengthField = 2;\n"),
            std::string::npos)
      << header;
  // List 5 has one item, so this count would appear only if a namespace had been written for it.
  EXPECT_EQ(header.find("kItemCount = 1;"), std::string::npos) << "a list with no names";
  // The names are not in the compiled resource: the file is the same with or without them.
  const RunResult compiled = Rsrc({"compile", Path("out.rsrc"), source});
  ASSERT_EQ(compiled.status, 0) << compiled.output;
  const RunResult dump = Rsrc({"dump", Path("out.rsrc")});
  EXPECT_EQ(dump.output.find("\"name\": \"OK\""), std::string::npos) << dump.output;
}

// Item names are checked by compile as well as by items, although compile does not store them, so
// a bad name is found whichever command runs first.
TEST_F(RsrcTest, BadItemNamesAreRefusedAndLeaveTheHeaderAsItWas) {
  // Each name becomes a constant with a k in front. ItemCount is therefore reserved, since it
  // would clash with the kItemCount of its list, and a repeated name would define one constant
  // twice.
  const struct {
    const char* items;
    const char* message;
  } cases[] = {
      {R"([{"name": "ok", "kind": "static", "rect": [1, 2, 3, 4]}])",
       "resource 1 (DITL 1): item 1: \"name\" must be letters and digits beginning with a "
       "capital (and not ItemCount), not \"ok\""},
      {R"([{"name": "Source popup", "kind": "static", "rect": [1, 2, 3, 4]}])",
       "not \"Source popup\""},
      {R"([{"name": 3, "kind": "static", "rect": [1, 2, 3, 4]}])", "not 3"},
      {R"([{"name": "ItemCount", "kind": "static", "rect": [1, 2, 3, 4]}])", "not \"ItemCount\""},
      {R"([{"name": "OK", "kind": "static", "rect": [1, 2, 3, 4]},
           {"name": "OK", "kind": "static", "rect": [1, 2, 3, 4]}])",
       "item 2: \"name\" \"OK\" is given to an earlier item too"},
  };
  // The header starts with known contents, so the last check can tell an untouched file from one
  // that was emptied or rewritten.
  const std::string out = Write("dialog_items.h", "old");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.items);
    const std::string source =
        Write("bad.json", std::string(R"({"resources": [{"type": "DITL", "id": 1, "name": "A", )") +
                              R"("items": )" + c.items + "}]}");
    for (const std::string command : {"items", "compile"}) {
      // Compile gets its own output path; otherwise it could be the one to change the header.
      const RunResult run = Rsrc({command, command == "items" ? out : Path("out.rsrc"), source});
      EXPECT_EQ(run.status, 1) << command;
      // Position 0 means the output begins with this prefix, with nothing printed before it.
      EXPECT_EQ(run.output.find("rsrc: " + source + ": "), 0u) << run.output;
      EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    }
  }
  EXPECT_EQ(Read(out), "old");
}

// These sources are refused for the name of the list, not of an item: it is missing, begins with a
// digit, or matches an earlier one after conversion. "A b" and "a-B" differ as text, but both
// become a_b.
TEST_F(RsrcTest, ItemsRefusesListsItCannotNameApart) {
  const struct {
    const char* source;
    const char* message;
  } cases[] = {
      {R"({"resources": [{"type": "DITL", "id": 4, "items": [
           {"name": "OK", "kind": "static", "rect": [1, 2, 3, 4]}]}]})",
       "resource 1 (DITL 4): has named items but no name of its own"},
      {R"({"resources": [{"type": "DITL", "id": 4, "name": "3 dialogs", "items": [
           {"name": "OK", "kind": "static", "rect": [1, 2, 3, 4]}]}]})",
       "resource 1 (DITL 4): its name \"3 dialogs\" must begin with a letter to name its items"},
      {R"({"resources": [
           {"type": "DITL", "id": 4, "name": "A b", "items": [
             {"name": "OK", "kind": "static", "rect": [1, 2, 3, 4]}]},
           {"type": "DITL", "id": 5, "name": "a-B", "items": [
             {"name": "OK", "kind": "static", "rect": [1, 2, 3, 4]}]}]})",
       "resource 2 (DITL 5): its items would be named dialog_items::a_b, as those of an earlier "
       "list"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    const std::string source = Write("bad.json", c.source);
    const RunResult run = Rsrc({"items", Path("out.h"), source});
    EXPECT_EQ(run.status, 1);
    // The whole output is compared, so a second message or any extra text fails the test too.
    EXPECT_EQ(run.output, "rsrc: " + source + ": " + c.message + "\n");
    // The cases share one folder, so a header left behind by one case would also fail those after
    // it.
    EXPECT_FALSE(std::filesystem::exists(Path("out.h")));
  }
}

}  // namespace
