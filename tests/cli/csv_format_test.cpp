// CSV recordings: what the reader takes from hand-written text, what it refuses, and a write
// followed by a read that gives back every float bit for bit.
#include <cmath>
#include <cstring>
#include <limits>

#include "cli_fixture.h"
#include "io/csv_format.h"
#include "io/formats.h"

namespace {

using modhost::CliError;
using modhost::ReadCsv;
using modhost::Recording;

// Text goes through ReadCsv and the resulting Recording, or the CliError thrown, is checked. The
// last test starts from a Recording instead, writes it with WriteRecording and compares the
// samples read back bit by bit. Rates are passed in by the caller, as the text has no place for
// one.
class CsvFormat : public CliTest {};

TEST_F(CsvFormat, ReadsNamesUnitsStretchesAndValues) {
  // One text covers many liberties: a CRLF ending, a quoted comma, spaces round cells and a plus
  // sign. The line holding one space counts as blank, two blank lines make one break, and the
  // blank line at the end adds no stretch.
  WriteFile("in.csv", "EMG (mV), \"Force, left\" ,Temp\r\n1,2,3\r\n4 , -5.5e-1,+6\n \n\n7,8,9\n\n");
  const Recording r = ReadCsv(Path("in.csv"), 250);
  ASSERT_EQ(r.channels.size(), 3u);
  EXPECT_EQ(r.channels[0].label, "EMG");
  EXPECT_EQ(r.channels[0].unit, "mV");
  EXPECT_EQ(r.channels[1].label, "Force, left");
  EXPECT_EQ(r.channels[1].unit, "");
  EXPECT_EQ(r.channels[2].rate, 250);
  ASSERT_EQ(r.stretches.size(), 2u);
  EXPECT_EQ(r.stretches[0].samples[1], (std::vector<float>{2, -0.55f}));
  EXPECT_EQ(r.stretches[0].samples[2], (std::vector<float>{3, 6}));
  EXPECT_EQ(r.stretches[1].samples[0], (std::vector<float>{7}));
  // Two samples at 250 Hz last 0.008 s, so the second onset must lie beyond that; its exact value
  // is left open.
  EXPECT_GT(r.stretches[1].onset, 2 / 250.0) << "the second stretch begins after the first";
}

TEST_F(CsvFormat, DamagedFilesAreRefusedWithTheFileLineAndProblem) {
  const struct {
    const char* content;
    const char* problem;
  } cases[] = {
      {"", "the file is empty"},
      {"\n\n", "the file is empty"},
      {"a,b\n", "holds no samples"},
      {"a,b\n1,2\n3\n", "line 3: 1 value where the header names 2 channels"},
      {"a,b\n1,2\n3,4,5\n", "line 3: 3 values"},
      {"a,b\n1,x\n", "line 2, column 2: \"x\" is not a number"},
      {"a,b\n1,2.5.1\n", "\"2.5.1\" is not a number"},
      {"a,b\n1,\n", "line 2, column 2: \"\" is not a number"},
      {"a\n1e60\n", "\"1e60\" is not a number (or is beyond the range of a float)"},
      {"a\n--1\n", "\"--1\" is not a number"},
  };
  for (const auto& c : cases) {
    WriteFile("bad.csv", c.content);
    try {
      ReadCsv(Path("bad.csv"), 100);
      ADD_FAILURE() << "accepted: " << c.content;
    } catch (const CliError& error) {
      EXPECT_NE(std::string(error.what()).find(Path("bad.csv")), std::string::npos) << error.what();
      EXPECT_NE(std::string(error.what()).find(c.problem), std::string::npos)
          << error.what() << " for: " << c.content;
    }
  }
  EXPECT_THROW(ReadCsv(Path("missing.csv"), 100), CliError);
  WriteFile("ok.csv", "a\n1\n");
  // The file itself is good, so only the rate of 0 can be the cause of the refusal.
  EXPECT_THROW(ReadCsv(Path("ok.csv"), 0), CliError) << "CSV needs a rate";
}

TEST_F(CsvFormat, AWrittenRecordingReadsBackBitForBit) {
  // Values that careless printing would lose: the sign of zero, the smallest denormal, the largest
  // float and the infinities. 16777217 is 2^24 + 1, which a float cannot hold, so 16777216 is
  // stored.
  const float awkward[] = {1.0f / 3,
                           -0.0f,
                           1e-30f,
                           std::numeric_limits<float>::denorm_min(),
                           std::numeric_limits<float>::max(),
                           -std::numeric_limits<float>::lowest(),
                           std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity(),
                           std::nanf(""),
                           16777217.0f,
                           0.1f};
  Recording r;
  // The second label contains the separator and the quote character, so it survives only if the
  // writer escapes both.
  r.channels = {{"RMS of EMG", "mV^2", 100}, {"with \"quotes\", comma", "", 100}};
  // The filler column has the same length, because a row needs a value for every channel.
  r.stretches.push_back({0,
                         {std::vector<float>(std::begin(awkward), std::end(awkward)),
                          std::vector<float>(std::size(awkward), 2.5f)}});
  r.stretches.push_back({1, {{4, 5}, {6, 7}}});
  modhost::WriteRecording(r, modhost::OutputFormat::Csv, Path("out.csv"));
  const Recording back = ReadCsv(Path("out.csv"), 100);
  ASSERT_EQ(back.channels.size(), 2u);
  EXPECT_EQ(back.channels[0].label, "RMS of EMG");
  EXPECT_EQ(back.channels[0].unit, "mV^2");
  EXPECT_EQ(back.channels[1].label, "with \"quotes\", comma");
  ASSERT_EQ(back.stretches.size(), 2u);
  for (size_t s = 0; s < 2; ++s) {
    for (size_t c = 0; c < 2; ++c) {
      const auto& in = r.stretches[s].samples[c];
      const auto& out = back.stretches[s].samples[c];
      ASSERT_EQ(in.size(), out.size());
      for (size_t i = 0; i < in.size(); ++i) {
        // NaN differs from everything, itself included, and text does not carry its bits, so any
        // NaN will do.
        if (std::isnan(in[i])) {
          EXPECT_TRUE(std::isnan(out[i]));
        } else {
          // Bytes are compared because == would take -0 for 0.
          EXPECT_EQ(std::memcmp(&in[i], &out[i], sizeof(float)), 0)
              << in[i] << " read as " << out[i];
        }
      }
    }
  }
}

}  // namespace
