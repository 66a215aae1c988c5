/*
 * Tests the rsrc tool's compile and dump commands as a user would run them, judging by exit
 * status, printed text and files left behind. Good sources are compiled, read back both through
 * the toolbox calls and the file decoder, then dumped and compiled again to identical bytes. Bad
 * sources, damaged files and wrong arguments must each give the expected message and status, and a
 * failed compile must leave an existing output untouched.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "rsrc_fixture.h"
#include "toolbox/memory.h"
#include "toolbox/resource_file.h"
#include "toolbox/resources.h"
#include "toolbox/text.h"

namespace {

namespace fs = std::filesystem;

// Two sources go into one output, with a comment in the JSON, a negative ID, attributes, an empty
// name, an empty string and characters outside ASCII, so each of these has to survive compiling
// and dumping.
TEST_F(RsrcTest, CompiledFileReadsBackAndItsDumpCompilesToTheSameBytes) {
  const std::string texts = Write("texts.json", R"({
    // Comments are allowed.
    "resources": [
      {"type": "STR#", "id": 3900, "name": "Texts",
       "strings": ["RMS", "\u221e \u00b5s\u00a0\u2248", "", "RMS of ^0"]},
      {"type": "DATA", "id": -2, "attributes": 32, "bytes": "00 01 fe FF"}
    ]})");
  const std::string more = Write("more.json", R"({"resources": [
      {"type": "STR#", "id": 2015, "name": "", "strings": ["x"]},
      {"type": "µsec", "id": 7, "bytes": ""}]})");
  const std::string out = Path("out.rsrc");
  const RunResult compiled = Rsrc({"compile", out, texts, more});
  ASSERT_EQ(compiled.status, 0) << compiled.output;
  // A successful compile prints nothing, not even a warning.
  EXPECT_EQ(compiled.output, "");

  std::string error;
  const int16_t refNum = OpenResFile(out.c_str(), &error);
  ASSERT_GT(refNum, 0) << error;
  Str255 item;
  GetIndString(item, 3900, 2);
  // Every character of item 2 becomes one MacRoman byte: infinity B0, micro B5, no-break space CA
  // and almost-equal C5.
  EXPECT_EQ(Str255Bytes(item), "\xB0 \xB5s\xCA\xC5");
  // Item 4 comes after the empty item 3, so this also shows that an empty string keeps its place
  // in the numbering.
  GetIndString(item, 3900, 4);
  EXPECT_EQ(Str255Bytes(item), "RMS of ^0");
  Handle data = Get1Resource(FourCharCode("DATA"), -2);
  ASSERT_NE(data, nullptr);
  // The length 4 is given because the data begin with a zero byte, at which a plain C string would
  // end. The source mixes spaces and both letter cases in its hex text, and all are accepted.
  EXPECT_EQ(std::string(*data, size_t(GetHandleSize(data))), std::string("\x00\x01\xFE\xFF", 4));
  // The type is five bytes in the UTF-8 source but four in MacRoman, so the four-character rule
  // has to apply after conversion.
  ASSERT_NE(Get1Resource(FourCharCode("\xB5sec"), 7), nullptr);
  CloseResFile(refNum);

  // The lambda keeps the contents in one string, so that begin and end belong to the same object;
  // two calls of Read would give iterators into different strings.
  const auto resources = DecodeResourceFile([&] {
    auto s = Read(out);
    return std::vector<uint8_t>(s.begin(), s.end());
  }());
  ASSERT_EQ(resources.size(), 4u);
  // Resources come back grouped by type, not in source order: STR# 3900, STR# 2015 from the second
  // source, DATA -2, then the µsec resource. Index 1 is therefore the one with the empty name, and
  // index 2 the one with attributes.
  EXPECT_EQ(resources[0].name, "Texts");
  EXPECT_TRUE(resources[1].hasName) << "an empty name is still a name";
  EXPECT_EQ(resources[2].attributes, 32);
  EXPECT_FALSE(resources[3].hasName);

  const RunResult dumped = Rsrc({"dump", out});
  ASSERT_EQ(dumped.status, 0) << dumped.output;
  EXPECT_NE(dumped.output.find("\"\u221e \u00b5s\u00a0\u2248\""), std::string::npos)
      << dumped.output;
  const std::string again = Path("again.rsrc");
  const RunResult recompiled = Rsrc({"compile", again, Write("dumped.json", dumped.output)});
  ASSERT_EQ(recompiled.status, 0) << recompiled.output;
  EXPECT_EQ(Read(again), Read(out));
}

// The encoded list is 00 01 for the count, 01 for the length and 61 for the letter; the added 99
// makes the expected text 0001016199. Shown as "strings", the extra byte would be lost and the
// second compile would give a different file.
TEST_F(RsrcTest, DumpKeepsAStringListThatIsNotQuiteOneAsBytes) {
  std::vector<uint8_t> list = EncodeStringList({"a"});
  list.push_back(0x99);  // a byte after the last item
  const auto bytes = EncodeResourceFile({{kStringListType, 1, false, "", 0, list}});
  const std::string file = Write("odd.rsrc", std::string(bytes.begin(), bytes.end()));

  const RunResult dumped = Rsrc({"dump", file});
  ASSERT_EQ(dumped.status, 0) << dumped.output;
  EXPECT_NE(dumped.output.find("\"bytes\": \"0001016199\""), std::string::npos) << dumped.output;
  const std::string again = Path("again.rsrc");
  ASSERT_EQ(Rsrc({"compile", again, Write("odd.json", dumped.output)}).status, 0);
  EXPECT_EQ(Read(again), Read(file));
}

// Only the last byte is missing. The map stands at the end of the file, so the message has to name
// the map as the damaged part.
TEST_F(RsrcTest, DumpRefusesADamagedFile) {
  const auto bytes = EncodeResourceFile({{kStringListType, 1, false, "", 0, {0, 0}}});
  const std::string file = Write("cut.rsrc", std::string(bytes.begin(), bytes.end() - 1));
  const RunResult dumped = Rsrc({"dump", file});
  EXPECT_EQ(dumped.status, 1);
  EXPECT_NE(dumped.output.find(file + ": not a valid resource file: the map"), std::string::npos)
      << dumped.output;
}

// The table goes roughly from the outside in: JSON syntax, top-level keys, the resource's own type
// and ID, its content, and finally clashes between resources. Positions in messages count from 1,
// so the g in "0g" is character 2. The ID cases include -32769, one below the lowest 16-bit value.
TEST_F(RsrcTest, BadSourceGivesOneMessageNamingFileResourceAndProblem) {
  const struct {
    const char* source;
    const char* message;
  } cases[] = {
      {R"({"resources": [)", "not valid JSON: "},
      {R"({"resources": [{"type": "DATA", "id": -21e222222222222222222, "bytes": ""}]})",
       "not valid JSON: number overflow"},
      {R"({"resource": []})", "a resource source is an object with a \"resources\" array"},
      {R"({"resources": [], "extra": 1})", "unknown top-level key \"extra\""},
      {R"({"resources": [7]})", "resource 1: must be an object"},
      {R"({"resources": [{"id": 1, "strings": []}]})", "resource 1: \"type\" is missing"},
      {R"({"resources": [{"type": "STR", "id": 1, "strings": []}]})",
       "resource 1: \"type\" must be four characters, not \"STR\""},
      {R"({"resources": [{"type": "STR#", "id": 40000, "strings": []}]})",
       "resource 1: \"id\" is 40000, outside the range from -32768 to 32767"},
      {R"({"resources": [{"type": "STR#", "id": -32769, "strings": []}]})",
       "\"id\" is -32769, outside the range"},
      {R"({"resources": [{"type": "STR#", "id": 1.5, "strings": []}]})",
       "\"id\" must be an integer"},
      {R"({"resources": [{"type": "DLOG", "id": 3910, "dialogue": {}}]})",
       "resource 1 (DLOG 3910): unknown key \"dialogue\""},
      {R"({"resources": [{"type": "DLOG", "id": 3910, "strings": ["a"]}]})",
       "resource 1 (DLOG 3910): \"strings\" is a content form for STR# resources only"},
      {R"({"resources": [{"type": "STR#", "id": 1}]})",
       "resource 1 (STR# 1): has no content; give one of \"strings\", \"dialog\", \"items\", "
       "\"control\", \"menu\", \"bytes\""},
      {R"({"resources": [{"type": "STR#", "id": 1, "strings": [], "bytes": ""}]})",
       "has two contents"},
      {R"({"resources": [{"type": "STR#", "id": 3800, "strings": ["ok", "snow \u2603"]}]})",
       "resource 1 (STR# 3800): item 2: the character U+2603"},
      {R"({"resources": [{"type": "STR#", "id": 2, "strings": ["ok", 5]}]})",
       "resource 1 (STR# 2): item 2 must be a text"},
      {R"({"resources": [{"type": "DATA", "id": 3, "bytes": "0g"}]})",
       "resource 1 (DATA 3): \"bytes\": character 2 of the hex text"},
      {R"({"resources": [{"type": "DATA", "id": 3, "bytes": "abc"}]})",
       "ends in the middle of a byte"},
      {R"({"resources": [{"type": "DATA", "id": 3, "attributes": 256, "bytes": ""}]})",
       "\"attributes\" is 256, outside the range from 0 to 255"},
      {R"({"resources": [{"type": "STR#", "id": 1, "strings": []},
                         {"type": "STR#", "id": 1, "strings": []}]})",
       "resource 2 (STR# 1): STR# 1 is given twice; first in "},
  };
  const std::string out = Path("out.rsrc");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    const std::string source = Write("bad.json", c.source);
    const RunResult run = Rsrc({"compile", out, source});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output.find("rsrc: " + source + ": "), 0u) << run.output;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    // One newline means one message: the tool stops at the first problem and does not list others
    // that follow from it.
    EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
    // No output may exist even briefly as a leftover, since all the cases use the same path and a
    // file from one would fail the next.
    EXPECT_FALSE(fs::exists(out));
  }
}

// The limit applies to the converted text. Item 1 would be refused if UTF-8 bytes were counted, so
// a message that names item 2 shows that item 1 passed.
TEST_F(RsrcTest, ItemOver255BytesIsRefusedWithItsLength) {
  // 128 infinity signs are 384 bytes of UTF-8 but 128 of MacRoman, which fit.
  std::string fits, tooLong(256, 'x');
  for (int i = 0; i < 128; ++i) fits += "\u221e";
  const std::string source = Write("long.json", R"({"resources": [{"type": "STR#", "id": 9,
      "strings": [")" + fits + R"(", ")" + tooLong + R"("]}]})");
  const RunResult run = Rsrc({"compile", Path("out.rsrc"), source});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(
      run.output.find("resource 1 (STR# 9): item 2 is 256 bytes in MacRoman; at most 255 fit"),
      std::string::npos)
      << run.output;
}

// Compile fails here in three ways: a resource repeated in a second source, a source that does not
// exist, and an output in a folder that does not exist. The first two aim at the existing output,
// whose contents must stay.
TEST_F(RsrcTest, FailedCompileLeavesTheOldOutputAndNoTemporaryFile) {
  const std::string out = Write("out.rsrc", "old contents");
  const std::string good = Write("good.json", R"({"resources": [
      {"type": "STR#", "id": 1, "strings": ["a"]}]})");
  const std::string clash = Write("clash.json", R"({"resources": [
      {"type": "STR#", "id": 1, "strings": ["b"]}]})");

  // The good source comes first, so the clash is found only after usable resources have been read.
  // The message names both places: the repeat and the first use.
  const RunResult run = Rsrc({"compile", out, good, clash});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find(clash + ": resource 1 (STR# 1): STR# 1 is given twice; first in " +
                            good + ": resource 1 (STR# 1)"),
            std::string::npos)
      << run.output;
  const RunResult missing = Rsrc({"compile", out, Path("missing.json")});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.output.find(Path("missing.json") + ": cannot read: "), std::string::npos)
      << missing.output;
  const RunResult unwritable = Rsrc({"compile", Path("no/such/dir/out.rsrc"), good});
  EXPECT_EQ(unwritable.status, 1);
  EXPECT_NE(unwritable.output.find("no/such/dir/out.rsrc: cannot create"), std::string::npos)
      << unwritable.output;

  EXPECT_EQ(Read(out), "old contents");
  // A temporary file left beside the output would be a fourth entry. The missing source was never
  // created, so it does not count.
  size_t files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir_)) ++files;
  EXPECT_EQ(files, 3u) << "only the output and the two sources";
}

// Status 2 marks a wrong command line, while bad input gives 1. The cases are no arguments,
// compile without a source, dump without a file, and an unknown command.
TEST_F(RsrcTest, WrongArgumentsShowUsage) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, {"compile", "out.rsrc"}, {"dump"}, {"list", "x"}}) {
    const RunResult run = Rsrc(args);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.output.find("usage: rsrc compile OUT.rsrc SOURCE.json"), std::string::npos);
  }
}

}  // namespace
