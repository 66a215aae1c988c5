// The EDF/BDF source against edflib on the same files, bit for bit, over a table of header
// numbers and digital ranges; reads of any range against the whole; and what the source makes
// of files edflib misreads or refuses (gaps in a continuous file, no annotation signal, an
// exponent in the record duration, more than 640 signals), with the notes it gives.
#include <edflib.h>

#include <cstring>
#include <memory>
#include <random>

#include "cli_fixture.h"
#include "edf_bytes.h"
#include "io/edf_source.h"
#include "io/formats.h"
#include "io/recording_source.h"

namespace {

using modhost::Recording;

// Little-endian 24-bit samples.
std::string Int24s(const std::vector<int>& values) {
  // Each value becomes its three low bytes, lowest first, and the mask drops the sign bits above
  // them. So -8388608 is stored as 00 00 80 and -1 as FF FF FF.
  std::string bytes;
  for (int v : values) {
    for (int shift : {0, 8, 16}) bytes += char((v >> shift) & 0xFF);
  }
  return bytes;
}

// What edflib reads: every signal's physical samples, as doubles made floats.
std::vector<std::vector<float>> ReadThroughEdflib(const std::string& path) {
  // The header struct has room for every signal edflib can handle, so it is kept on the heap and
  // not on the stack.
  auto header = std::make_unique<edf_hdr_struct>();
  if (edfopen_file_readonly(path.c_str(), header.get(), EDFLIB_DO_NOT_READ_ANNOTATIONS) != 0) {
    ADD_FAILURE() << "edflib refuses " << path << " (" << header->filetype << ")";
    // An empty answer also fails the callers' check on the number of signals, so they stop before
    // indexing into it.
    return {};
  }
  std::vector<std::vector<float>> signals;
  for (int s = 0; s < header->edfsignals; ++s) {
    // smp_in_file counts the signal's samples over all records, so one call reads the signal from
    // start to end.
    std::vector<double> physical(size_t(header->signalparam[s].smp_in_file));
    EXPECT_EQ(edfread_physical_samples(header->handle, s, int(physical.size()), physical.data()),
              int(physical.size()));
    // The range constructor narrows each double to float. This rounding is part of what the source
    // has to reproduce.
    signals.emplace_back(physical.begin(), physical.end());
  }
  edfclose_file(header->handle);
  return signals;
}

// Comparing bytes is stricter than ==, since it tells 0.0 from -0.0 and lets equal NaN patterns
// match. The empty case is settled first because data() may then be null, which memcmp must not be
// given.
bool SameBits(const std::vector<float>& a, const std::vector<float>& b) {
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0);
}

class EdfSource : public CliTest {
 protected:
  // Digital values over the whole range: both ends, zero, and random ones between.
  static std::vector<int> Digital(int low, int high, size_t count, unsigned seed) {
    // A fixed seed gives the same values on every run, so a failure can be repeated.
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> any(low, high);
    std::vector<int> values = {low, high, 0, low + 1, high - 1};
    while (values.size() < count) values.push_back(any(random));
    // With fewer than five values asked for, the list is cut from the end: a count of 3 keeps low,
    // high and 0, and a count of 1 keeps low alone.
    values.resize(count);
    return values;
  }
};

// Each case is written as five records, read through edflib and through ReadRecording, and
// compared signal by signal. Only the header numbers, the sample width and the annotation signal
// vary between cases.
TEST_F(EdfSource, GivesEdflibsFloatsBitForBit) {
  struct Case {
    bool bdf;
    std::string reserved;  // "" plain, or "+C" with time-keeping annotations
    std::string physicalMinimum, physicalMaximum, digitalMinimum, digitalMaximum;
  };
  // Among the rows are a physical minimum above the maximum (100 to -100), a number without a
  // leading zero (-.333333), digital ranges not centred on zero, and one of only three values (-1
  // to 1).
  const std::vector<Case> cases = {
      {false, "", "-3.14159", "2.71828", "-32768", "32767"},
      {false, "+C", "-0.001", "0.001", "-2048", "2047"},
      {false, "", "0", "1000", "-32768", "32767"},
      {false, "+C", "100", "-100", "-32768", "32767"},
      {false, "", "-1234567", "12345.67", "-100", "30000"},
      {false, "+C", "-.333333", "0.777777", "-32767", "32767"},
      {false, "", "-9.9", "9.9", "-1", "1"},
      {true, "", "-262144", "262143.9", "-8388608", "8388607"},
      {true, "+C", "-0.12345", "1.234567", "-8388608", "8388607"},
      {true, "", "-100", "300", "-1000", "1000000"},
  };
  for (size_t k = 0; k < cases.size(); ++k) {
    const Case& c = cases[k];
    const int width = c.bdf ? 3 : 2;
    TestEdf edf;
    if (c.bdf) {
      // The literal is split because a hex escape takes every hex digit after it: written in one
      // piece, the B of BIOSEMI would be read as part of the escape.
      edf.version =
          "\xFF"
          "BIOSEMI";
    }
    const bool plus = !c.reserved.empty();
    if (plus) edf.reserved = (c.bdf ? "BDF" : "EDF") + c.reserved;
    // Unequal counts make the signals' offsets within a record differ. Over five records they come
    // to 1500 and 35 samples.
    const std::string perRecord[] = {"300", "7"};
    for (const std::string& n : perRecord) {
      edf.signals.push_back({"S" + n, "uV", c.physicalMinimum, c.physicalMaximum, c.digitalMinimum,
                             c.digitalMaximum, n});
    }
    if (plus) {
      // Ten samples of annotations take 20 bytes in EDF and 30 in BDF. The Tal call below must
      // fill exactly that size, or every later record would be shifted.
      edf.signals.push_back({c.bdf ? "BDF Annotations" : "EDF Annotations", "", "-1", "1",
                             c.bdf ? "-8388608" : "-32768", c.bdf ? "8388607" : "32767", "10"});
    }
    const int low = std::stoi(c.digitalMinimum);
    const int high = std::stoi(c.digitalMaximum);
    for (int r = 0; r < 5; ++r) {
      std::string record;
      for (const std::string& n : perRecord) {
        // The record number stays below 10, so k * 10 + r gives each record of each case its own
        // seed.
        const auto values = Digital(low, high, size_t(std::stoi(n)), unsigned(k * 10 + r));
        record += c.bdf ? Int24s(values) : Int16s(values);
      }
      if (plus) record += Tal("+" + std::to_string(r), size_t(10 * width));
      edf.records.push_back(record);
    }
    const std::string name = "case" + std::to_string(k) + (c.bdf ? ".bdf" : ".edf");
    WriteFile(name, edf.bytes());

    const auto expected = ReadThroughEdflib(Path(name));
    const Recording ours = modhost::ReadRecording(Path(name), {});
    ASSERT_EQ(ours.stretches.size(), 1u) << name;
    // The annotation signal must be missing from both sides: edflib leaves it out of edfsignals,
    // and our channels may not count it either.
    ASSERT_EQ(expected.size(), ours.channels.size()) << name;
    for (size_t s = 0; s < expected.size(); ++s) {
      EXPECT_TRUE(SameBits(ours.stretches[0].samples[s], expected[s]))
          << name << " signal " << s + 1 << ": " << c.physicalMinimum << ".." << c.physicalMaximum;
    }
  }
}

TEST_F(EdfSource, EveryRangeReadsAsTheWholeRecordingHasIt) {
  // One signal fills most of each record (read record by record) and one is a small part of it
  // (read slice by slice); records of 3000 and 5 samples.
  TestEdf edf;
  edf.reserved = "EDF+D";
  edf.signals = {{"Big", "uV", "-500", "500", "-32768", "32767", "3000"},
                 {"Small", "uV", "-1", "1", "-32768", "32767", "5"},
                 {"EDF Annotations", "", "-1", "1", "-32768", "32767", "8"}};
  // The jump from +2 to +10 splits the file into a stretch of three records (9000 and 15 samples)
  // and one of four (12000 and 20 samples). The ranges below are chosen from these lengths.
  const char* onsets[] = {"+0", "+1", "+2", "+10", "+11", "+12", "+13"};
  for (size_t r = 0; r < std::size(onsets); ++r) {
    edf.records.push_back(Int16s(Digital(-32768, 32767, 3000, unsigned(r))) +
                          Int16s(Digital(-32768, 32767, 5, unsigned(r + 50))) + Tal(onsets[r], 16));
  }
  WriteFile("ranges.edf", edf.bytes());
  const Recording whole = modhost::ReadRecording(Path("ranges.edf"), {});
  ASSERT_EQ(whole.stretches.size(), 2u);
  EXPECT_EQ(whole.stretches[1].onset, 10);
  const auto source = modhost::OpenRecording(Path("ranges.edf"), {});
  struct Range {
    size_t stretch, channel;
    int64_t first, count;
  };
  // {0, 0, 2999, 2} crosses a record boundary, and {0, 0, 1500, 6000} takes half a record, a whole
  // one and another half. {1, 0, 11999, 1} and {1, 1, 19, 1} read the last sample of their
  // channel.
  const Range ranges[] = {{0, 0, 0, 1},     {0, 0, 2999, 2},  {0, 0, 1500, 6000},
                          {1, 0, 11999, 1}, {1, 0, 17, 9000}, {0, 1, 4, 2},
                          {0, 1, 0, 15},    {1, 1, 3, 16},    {1, 1, 19, 1}};
  for (const Range& range : ranges) {
    // The size of the destination tells read how many samples to fetch, so it has to be set before
    // the call.
    std::vector<float> got(size_t(range.count));
    source->read(range.stretch, range.channel, range.first, got);
    const auto& all = whole.stretches[range.stretch].samples[range.channel];
    EXPECT_TRUE(SameBits(got, std::vector<float>(all.begin() + range.first,
                                                 all.begin() + range.first + range.count)))
        << "stretch " << range.stretch << " channel " << range.channel << " from " << range.first;
  }
  // The range starts on the last sample, 19 of 0 to 19, and ends one past it. It has to throw, not
  // return a shortened result.
  std::vector<float> beyond(2);
  EXPECT_THROW(source->read(1, 1, 19, beyond), modhost::CliError);
}

TEST_F(EdfSource, ChannelsReadInTurnPieceByPieceGiveEdflibsFloats) {
  // The document reads a block of each channel in turn, and the next block for a moving
  // window: one read serves several channels, and a channel first asked for late widens what
  // is kept. A signal of more than 2 MiB per record is read by itself.
  struct Case {
    std::string name;
    std::vector<int> perRecord;
  };
  // At two bytes a sample, 1100000 samples take 2200000 bytes, just over the 2097152 of 2 MiB. The
  // sliver is 6 bytes between two signals of 40000 bytes each.
  const Case cases[] = {
      {"small-and-large", {3000, 5, 800, 1}},
      {"one-is-a-sliver", {20000, 3, 20000}},
      {"huge-record", {3000, 5, 1100000}},
  };
  for (const Case& c : cases) {
    TestEdf edf;
    for (int n : c.perRecord) {
      // Two signals with the same count get the same label, as in the sliver case. This does no
      // harm here, since channels are addressed by index.
      edf.signals.push_back(
          {"S" + std::to_string(n), "uV", "-500", "500", "-32768", "32767", std::to_string(n)});
    }
    for (int r = 0; r < 4; ++r) {
      std::string record;
      for (size_t s = 0; s < c.perRecord.size(); ++s) {
        // The seed differs for each record and signal, so samples taken from the wrong channel or
        // record show up as a mismatch.
        record += Int16s(Digital(-32768, 32767, size_t(c.perRecord[s]), unsigned(r * 10 + s)));
      }
      edf.records.push_back(record);
    }
    WriteFile(c.name + ".edf", edf.bytes());
    const auto expected = ReadThroughEdflib(Path(c.name + ".edf"));
    ASSERT_EQ(expected.size(), c.perRecord.size()) << c.name;
    const auto source = modhost::OpenRecording(Path(c.name + ".edf"), {});
    constexpr int64_t kPieces = 7;
    auto check = [&](size_t channel, int64_t piece) {
      const int64_t total = int64_t(expected[channel].size());
      // Multiplying before dividing makes each piece start where the one before ended, and the
      // last end exactly at the total. A channel of 4 samples gets the bounds 0, 0, 1, 1, 2, 2, 3,
      // 4, so empty reads are tried too.
      const int64_t from = total * piece / kPieces;
      const int64_t to = total * (piece + 1) / kPieces;
      std::vector<float> got(size_t(to - from));
      source->read(0, channel, from, got);
      EXPECT_TRUE(SameBits(got, std::vector<float>(expected[channel].begin() + from,
                                                   expected[channel].begin() + to)))
          << c.name << " channel " << channel << " piece " << piece;
    };
    for (int64_t piece = 0; piece < kPieces; ++piece) {
      for (size_t channel = 0; channel < c.perRecord.size(); ++channel) {
        check(channel, piece);
        // Reading one piece ahead means most pieces are asked for twice, the second time after the
        // other channels were read. The last piece has no successor.
        if (piece + 1 < kPieces) check(channel, piece + 1);
      }
    }
  }
}

TEST_F(EdfSource, DiscontinuousFilesKeepTheirScaleFromPhysicalMinimumBySteps) {
  TestEdf edf;
  edf.reserved = "EDF+D";
  edf.signals = {{"A", "mV", "-3.14159", "2.71828", "-2048", "2047", "50"},
                 {"EDF Annotations", "", "-1", "1", "-32768", "32767", "8"}};
  const std::vector<int> digital = Digital(-2048, 2047, 50, 9);
  edf.records = {Int16s(digital) + Tal("+100", 16)};
  WriteFile("d.edf", edf.bytes());
  const Recording r = modhost::ReadRecording(Path("d.edf"), {});
  ASSERT_EQ(r.stretches.size(), 1u);
  EXPECT_EQ(r.stretches[0].onset, 100) << "a single stretch keeps its onset";
  // The digital range has 2047 + 2048 = 4095 steps. Digital -2048 gives the physical minimum
  // itself, and the steps are added from there. The comparison is exact, so a formula that rounds
  // in another order could fail in the last bit.
  const double step = (2.71828 - -3.14159) / 4095.0;
  for (size_t i = 0; i < digital.size(); ++i) {
    EXPECT_EQ(r.stretches[0].samples[0][i], float((digital[i] + 2048.0) * step + -3.14159)) << i;
  }
}

TEST_F(EdfSource, CarriesWhoAndWhenTheRecordingWasMade) {
  TestEdf edf;
  edf.signals = {{"A", "V", "-10", "10", "-100", "100", "3"}};
  edf.records = {Int16s({-100, 0, 100})};
  std::string bytes = edf.bytes();
  // The patient field starts at byte 8, and the date and time fields, 8 bytes each, at byte 168.
  // Each replacement is as long as what it replaces, so the fields behind it stay in place.
  bytes.replace(8, 20, "MCH-0234567 F 02-MAY");
  bytes.replace(168, 16, "17.04.0113.25.47");
  WriteFile("who.edf", bytes);
  const Recording r = modhost::ReadRecording(Path("who.edf"), {});
  EXPECT_EQ(r.identity.patient, "MCH-0234567 F 02-MAY");
  EXPECT_EQ(r.identity.recording, "Startdate 01-JAN-2020 X X X");
  EXPECT_EQ(r.identity.startDate, "17.04.01");
  EXPECT_EQ(r.identity.startTime, "13.25.47");
  // The layout must carry the identity as well, for callers that open a file without reading its
  // samples.
  EXPECT_EQ(modhost::OpenRecording(Path("who.edf"), {})->layout().identity.startTime, "13.25.47");
}

TEST_F(EdfSource, ReadsWhatEdflibMisreadsOrRefusesAndSaysHow) {
  struct Case {
    std::string name;
    TestEdf edf;
    size_t stretches;
    double rate;
    std::string note;  // empty: none
  };
  std::vector<Case> cases;

  TestEdf gap;  // marked continuous, but the annotations show a gap
  gap.reserved = "EDF+C";
  gap.signals = {{"A", "uV", "-1", "1", "-32768", "32767", "4"},
                 {"EDF Annotations", "", "-1", "1", "-32768", "32767", "8"}};
  // The third record starts at 7 s where 2 s was due, so the records form two stretches of two.
  for (const char* onset : {"+0", "+1", "+7", "+8"}) {
    gap.records.push_back(Int16s({1, 2, 3, 4}) + Tal(onset, 16));
  }
  cases.push_back({"gap", gap, 2, 4, "read as discontinuous, in 2 stretches"});

  TestEdf bare;  // marked EDF+C without an annotation signal
  bare.reserved = "EDF+C";
  bare.signals = {{"A", "uV", "-1", "1", "-32768", "32767", "4"}};
  bare.records = {Int16s({1, 2, 3, 4}), Int16s({5, 6, 7, 8})};
  cases.push_back({"bare", bare, 1, 4, "read as plain EDF"});

  TestEdf exponent = bare;  // a record duration with an exponent
  exponent.reserved = "";
  // Four samples in 0.5 s give the expected rate of 8. A reader that stopped at the e would take 5
  // s and give 0.8.
  exponent.recordSeconds = "5e-1";
  cases.push_back({"exponent", exponent, 1, 8, ""});

  TestEdf many;  // beyond edflib's 640 signals
  for (int s = 0; s < 700; ++s)
    many.signals.push_back({"S", "uV", "-1", "1", "-32768", "32767", "1"});
  many.records = {Int16s(std::vector<int>(700, 5)), Int16s(std::vector<int>(700, -5))};
  cases.push_back({"many", many, 1, 1, ""});

  for (const Case& c : cases) {
    WriteFile(c.name + ".edf", c.edf.bytes());
    const auto source = modhost::OpenRecording(Path(c.name + ".edf"), {});
    const modhost::RecordingLayout& layout = source->layout();
    EXPECT_EQ(layout.stretches.size(), c.stretches) << c.name;
    EXPECT_EQ(layout.channels.front().rate, c.rate) << c.name;
    if (c.note.empty()) {
      EXPECT_TRUE(source->notes().empty()) << c.name;
    } else {
      // This has to be an ASSERT, because the next line indexes the first note.
      ASSERT_EQ(source->notes().size(), 1u) << c.name;
      EXPECT_NE(source->notes()[0].find(c.note), std::string::npos) << source->notes()[0];
    }
    const Recording r = modhost::ReadRecording(Path(c.name + ".edf"), {});
    // The length promised by the layout must match the samples delivered, checked on the last
    // channel of the last stretch.
    EXPECT_EQ(r.stretches.back().samples.back().size(),
              size_t(layout.stretches.back().lengths.back()));
  }
  const Recording split = modhost::ReadRecording(Path("gap.edf"), {});
  EXPECT_EQ(split.stretches[1].onset, 7);
  EXPECT_EQ(split.stretches[1].samples[0].size(), 8u);
  // The second record holds digital -5. The middle of -32768 to 32767 is -0.5, so the value lies
  // 4.5 steps of 2 / 65535 below zero. Signal 699 is the last one, well beyond edflib's limit.
  EXPECT_NEAR(modhost::ReadRecording(Path("many.edf"), {}).stretches[0].samples[699][1],
              -4.5 * 2 / 65535, 1e-9);
}

// Without annotations nothing tells when each record starts. EDF+C can fall back to records in
// sequence, as in the bare case above, but EDF+D cannot.
TEST_F(EdfSource, ADiscontinuousFileWithoutAnnotationSignalIsRefusedNamingTheField) {
  TestEdf edf;
  edf.reserved = "EDF+D";
  edf.signals = {{"A", "uV", "-1", "1", "-32768", "32767", "4"}};
  edf.records = {Int16s({1, 2, 3, 4})};
  WriteFile("bare.edf", edf.bytes());
  try {
    modhost::OpenRecording(Path("bare.edf"), {});
    ADD_FAILURE() << "accepted";
  } catch (const modhost::CliError& error) {
    EXPECT_NE(std::string(error.what()).find("the reserved field says EDF+D"), std::string::npos)
        << error.what();
  }
}

}  // namespace
