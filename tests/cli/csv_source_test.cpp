// The CSV source: ranges read from its binary copy (in memory or in a temporary file) against
// the whole, across the copy's blocks and stretches; what it says of NaN and infinite values; and
// text that is not a recording (a byte-order mark is dropped; too many columns, endless lines and
// hostile cells are refused with a short, escaped quote).
#include <cmath>
#include <cstring>
#include <string>

#include "cli_fixture.h"
#include "io/csv_format.h"
#include "io/csv_source.h"
#include "io/formats.h"

namespace {

using modhost::CliError;
using modhost::Recording;

std::string Repeated(const std::string& text, size_t times) {
  std::string all;
  for (size_t i = 0; i < times; ++i) all += text;
  return all;
}

class CsvSource : public CliTest {
 protected:
  std::string Refusal(const std::string& content) {
    WriteFile("bad.csv", content);
    try {
      modhost::OpenCsv(Path("bad.csv"), 100);
    } catch (const CliError& error) {
      return error.what();
    }
    ADD_FAILURE() << "accepted";
    return {};
  }
};

TEST_F(CsvSource, EveryRangeReadsAsTheWholeRecordingHasIt) {
  // 10000 rows, then a gap and 5000 more: ranges cross blocks of the copy and stretches.
  std::string text = "a,b,c\n";
  for (int i = 0; i < 15000; ++i) {
    if (i == 10000) text += "\n";
    text +=
        std::to_string(i) + "," + std::to_string(i * 0.25) + "," + std::to_string(-i / 7.0) + "\n";
  }
  WriteFile("long.csv", text);
  const Recording whole = modhost::ReadCsv(Path("long.csv"), 100);
  ASSERT_EQ(whole.stretches.size(), 2u);
  ASSERT_EQ(whole.stretches[1].samples[2].size(), 5000u);
  EXPECT_EQ(whole.stretches[1].samples[0][0], 10000);
  EXPECT_EQ(whole.stretches[0].samples[2][9999], std::stof(std::to_string(-9999 / 7.0)));
  // The copy held in memory, and in a temporary file from its second block on.
  for (int64_t held : {modhost::kCsvHeldBytes, int64_t(4096 * 3 * 4)}) {
    const auto source = modhost::OpenCsv(Path("long.csv"), 100, held);
    const struct {
      size_t stretch, channel;
      int64_t first, count;
    } ranges[] = {{0, 0, 0, 10000}, {0, 1, 4095, 2}, {0, 2, 4000, 5000},
                  {1, 2, 0, 5000},  {1, 0, 4999, 1}, {1, 1, 1000, 3193}};
    for (const auto& range : ranges) {
      std::vector<float> got(size_t(range.count));
      source->read(range.stretch, range.channel, range.first, got);
      const auto& all = whole.stretches[range.stretch].samples[range.channel];
      EXPECT_EQ(got, std::vector<float>(all.begin() + range.first,
                                        all.begin() + range.first + range.count))
          << range.stretch << " " << range.channel << " " << range.first << " held " << held;
    }
  }
}

TEST_F(CsvSource, NotInfiniteValuesAreReadAndCountedInANote) {
  WriteFile("nan.csv", "a,b\n1,2\n3,nan\ninf,-inf\n");
  const auto source = modhost::OpenCsv(Path("nan.csv"), 10);
  ASSERT_EQ(source->notes().size(), 1u);
  EXPECT_NE(source->notes()[0].find("3 values are NaN or infinite (the first on line 3, column 2)"),
            std::string::npos)
      << source->notes()[0];
  std::vector<float> b(3);
  source->read(0, 1, 0, b);
  EXPECT_EQ(b[0], 2);
  EXPECT_TRUE(std::isnan(b[1]));
  EXPECT_EQ(b[2], -INFINITY);
  WriteFile("fine.csv", "a\n1\n");
  EXPECT_TRUE(modhost::OpenCsv(Path("fine.csv"), 10)->notes().empty());
}

TEST_F(CsvSource, AByteOrderMarkIsNoPartOfTheFirstLabel) {
  WriteFile("bom.csv",
            "\xEF\xBB\xBF"
            "EMG (mV),Force\n1,2\n");
  const Recording r = modhost::ReadCsv(Path("bom.csv"), 10);
  EXPECT_EQ(r.channels[0].label, "EMG");
  EXPECT_EQ(r.channels[0].unit, "mV");
}

TEST_F(CsvSource, TextThatIsNoRecordingIsRefusedWithoutQuotingItWhole) {
  const std::string commas(10 << 20, ',');
  const struct {
    std::string content;
    std::string problem;
  } cases[] = {
      {std::string(40, 'x') + "," + commas.substr(0, 40) + "\n1\n",
       "line 1: the header names 42 channels, and a document holds at most 32"},
      {"a\n" + commas, "line 2: the line is longer than 1 MiB"},
      {"a\n" + std::string(3 << 20, '7'), "line 2: the line is longer than 1 MiB"},
      {"a\n\x1b[31mred" + std::string(100, 'z') + "\n",
       "\"\\x1B[31mred" + std::string(32, 'z') + "\" (the first 40 of 108 characters)"},
      {"a,b\n1,\x07\n", "column 2: \"\\x07\" is not a number"},
      {"a\n" + Repeated("1\n\n", 32768), "line 65536: stretch 32768 begins here"},
  };
  for (const auto& c : cases) {
    const std::string reason = Refusal(c.content);
    EXPECT_NE(reason.find(c.problem), std::string::npos) << reason;
    EXPECT_LT(reason.size(), 300u) << reason.substr(0, 300);
  }
}

}  // namespace
