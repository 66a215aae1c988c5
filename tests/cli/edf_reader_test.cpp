// The EDF readers against files made another way: by edflib (EDF+C, BDF+C), and by hand (plain
// EDF, an EDF+D with a gap), and against damaged files, each refused with the file's name and
// the problem.
#include <edflib.h>

#include <cmath>

#include "cli_fixture.h"
#include "edf_bytes.h"
#include "io/edf_formats.h"
#include "io/formats.h"

namespace {

using modhost::Recording;

// Files are made by edflib or assembled from TestEdf fields, written to disk and read through
// ReadRecording or ReadEdf. The good ones are checked for channels, onsets and scaled samples, the
// damaged ones for a CliError. Discontinuous supplies the EDF+D used both for the gap test and as
// the sound starting point that the damage cases alter one field at a time. Its byte layout
// matters to them, since some overwrite part of a record at a fixed offset.
class EdfReader : public CliTest {
 protected:
  // An EDF+D of two signals (4 and 2 samples a second) in records of 1 s, with onsets given.
  TestEdf Discontinuous(const std::vector<std::string>& onsets) {
    TestEdf edf;
    edf.reserved = "EDF+D";
    // Physical and digital ranges are equal, so a stored integer is read as the same value. A
    // record holds 8 bytes of Fast, 4 of Slow and 16 of annotations (8 samples of 2 bytes), so the
    // annotations begin at byte 12.
    edf.signals = {{"Fast", "mV", "-32768", "32767", "-32768", "32767", "4"},
                   {"Slow", "uV", "0", "10", "0", "10", "2"},
                   {"EDF Annotations", "", "-1", "1", "-32768", "32767", "8"}};
    int value = 0;
    for (const std::string& onset : onsets) {
      // The modulo keeps Slow within its declared range of 0 to 10.
      edf.records.push_back(Int16s({value, value + 1, value + 2, value + 3}) +
                            Int16s({value % 11, 1}) + Tal(onset, 16));
      // Fast counts on across records and gaps, so a lost, repeated or misplaced record shows in
      // the values.
      value += 4;
    }
    return edf;
  }
};

TEST_F(EdfReader, ReadsWhatEdflibWroteInEdfAndBdf) {
  for (int type : {EDFLIB_FILETYPE_EDFPLUS, EDFLIB_FILETYPE_BDFPLUS}) {
    const bool bdf = type == EDFLIB_FILETYPE_BDFPLUS;
    const std::string path = Path(bdf ? "made.bdf" : "made.edf");
    const int h = edfopen_file_writeonly(path.c_str(), type, 2);
    // edflib returns a negative number when it cannot open the file.
    ASSERT_GE(h, 0);
    const int rates[] = {200, 50};
    for (int s = 0; s < 2; ++s) {
      edf_set_samplefrequency(h, s, rates[s]);
      edf_set_physical_maximum(h, s, 1000);
      edf_set_physical_minimum(h, s, -1000);
      // BDF stores 24-bit samples and EDF 16-bit ones, hence the two digital ranges.
      edf_set_digital_maximum(h, s, bdf ? 8388607 : 32767);
      edf_set_digital_minimum(h, s, bdf ? -8388608 : -32768);
      edf_set_label(h, s, s == 0 ? "EMG" : "Temp");
      edf_set_physical_dimension(h, s, s == 0 ? "uV" : "degC");
    }
    // edflib takes one second of one signal per call, in signal order, so the loop over signals
    // must be the inner one.
    for (int second = 0; second < 3; ++second) {
      for (int s = 0; s < 2; ++s) {
        std::vector<double> samples(static_cast<size_t>(rates[s]));
        for (int i = 0; i < rates[s]; ++i)
          samples[size_t(i)] = 900 * std::sin(0.01 * (second * rates[s] + i) + s);
        ASSERT_EQ(edfwrite_physical_samples(h, samples.data()), 0);
      }
    }
    ASSERT_EQ(edfclose_file(h), 0);

    const Recording r = modhost::ReadRecording(path, {});
    ASSERT_EQ(r.channels.size(), 2u);
    EXPECT_EQ(r.channels[0].label, "EMG");
    EXPECT_EQ(r.channels[0].unit, "uV");
    EXPECT_EQ(r.channels[1].label, "Temp");
    EXPECT_EQ(r.channels[1].unit, "degC");
    EXPECT_EQ(r.channels[0].rate, 200);
    EXPECT_EQ(r.channels[1].rate, 50);
    ASSERT_EQ(r.stretches.size(), 1u);
    // A digital step, and the float that holds the value.
    const double step = 2000.0 / (bdf ? 16777215.0 : 65535.0);
    for (int s = 0; s < 2; ++s) {
      const std::vector<float>& samples = r.stretches[0].samples[size_t(s)];
      ASSERT_EQ(samples.size(), size_t(3 * rates[s]));
      for (size_t i = 0; i < samples.size(); ++i) {
        // The formula used for writing, with i running on over the seconds: sample 5 of second 2
        // at 200 Hz is i = 405.
        const double expected = 900 * std::sin(0.01 * double(i) + s);
        // Storing a value as an integer may move it by up to a step, about 0.03 in EDF and 0.00012
        // in BDF. At that finer step the rounding to float counts too, so a relative term is
        // added.
        ASSERT_NEAR(samples[i], expected, step + 1e-7 * std::fabs(expected)) << path << " " << i;
      }
    }
  }
}

TEST_F(EdfReader, ReadsAPlainEdfBuiltByHand) {
  TestEdf edf;
  // Digital -100..100 stands for -10..10 V, so each stored number is divided by 10: 50 reads as 5.
  edf.signals = {{"A", "V", "-10", "10", "-100", "100", "3"}};
  edf.records = {Int16s({-100, 0, 100}), Int16s({50, -50, 10})};
  WriteFile("plain.edf", edf.bytes());
  const Recording r = modhost::ReadEdf(Path("plain.edf"));
  ASSERT_EQ(r.stretches.size(), 1u);
  // 3 samples in a record of 1 s, the default of TestEdf.
  EXPECT_EQ(r.channels[0].rate, 3);
  const std::vector<float> expected = {-10, 0, 10, 5, -5, 1};
  ASSERT_EQ(r.stretches[0].samples[0].size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_NEAR(r.stretches[0].samples[0][i], expected[i], 1e-6);
}

TEST_F(EdfReader, RecordsWithoutAGapFormOneStretchAndAGapBeginsTheNext) {
  // Records last 1 s, so +1 follows +0 directly and +6.5 follows +5.5, while the jump from 2 to
  // 5.5 is the only gap.
  WriteFile("gap.edf", Discontinuous({"+0", "+1", "+5.5", "+6.5"}).bytes());
  const Recording r = modhost::ReadRecording(Path("gap.edf"), {});
  ASSERT_EQ(r.channels.size(), 2u) << "the annotation signal is no channel";
  EXPECT_EQ(r.channels[0].label, "Fast");
  EXPECT_EQ(r.channels[0].rate, 4);
  EXPECT_EQ(r.channels[1].rate, 2);
  ASSERT_EQ(r.stretches.size(), 2u);
  EXPECT_EQ(r.stretches[0].onset, 0);
  EXPECT_EQ(r.stretches[1].onset, 5.5);
  EXPECT_EQ(r.stretches[0].samples[0], (std::vector<float>{0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(r.stretches[1].samples[0], (std::vector<float>{8, 9, 10, 11, 12, 13, 14, 15}));
  EXPECT_EQ(r.stretches[0].samples[1].size(), 4u);
  EXPECT_NEAR(r.stretches[0].samples[1][0], 0, 1e-9);
  // Slow has 2 samples per record, so index 2 is the first of the second record: 4 % 11 = 4.
  EXPECT_NEAR(r.stretches[0].samples[1][2], 4, 1e-9);
}

TEST_F(EdfReader, ReadsTheSignedThreeByteSamplesOfABdfPlusDBuiltByHand) {
  auto int24s = [](const std::vector<int>& values) {
    std::string bytes;
    for (int v : values) {
      // Low byte first; masking the shifted value keeps the lowest 24 bits of a negative number,
      // so -1 becomes FF FF FF.
      for (int shift : {0, 8, 16}) bytes += char((v >> shift) & 0xFF);
    }
    return bytes;
  };
  TestEdf bdf;
  // The literal is split because B is a hex digit and would otherwise be taken into the \xFF
  // escape.
  bdf.version =
      "\xFF"
      "BIOSEMI";
  bdf.reserved = "BDF+D";
  // The annotation signal has 6 samples of 3 bytes, hence the 18 bytes of each list below.
  bdf.signals = {{"A", "uV", "-8388608", "8388607", "-8388608", "8388607", "3"},
                 {"BDF Annotations", "", "-1", "1", "-8388608", "8388607", "6"}};
  // The values try both ends of the range, the sign extension of -1 and -2, and 65536, whose only
  // set bit is in the third byte.
  bdf.records = {int24s({-8388608, -1, 8388607}) + Tal("+0", 18),
                 int24s({1, -2, 65536}) + Tal("+7", 18)};
  WriteFile("b.bdf", bdf.bytes());
  const Recording r = modhost::ReadRecording(Path("b.bdf"), {});
  ASSERT_EQ(r.stretches.size(), 2u);
  EXPECT_EQ(r.stretches[0].samples[0], (std::vector<float>{-8388608, -1, 8388607}));
  EXPECT_EQ(r.stretches[1].samples[0], (std::vector<float>{1, -2, 65536}));
  EXPECT_EQ(r.stretches[1].onset, 7);
}

TEST_F(EdfReader, DamagedFilesAreRefusedNamingTheFileAndTheProblem) {
  // Builds a fresh file on each call, so every case carries its own damage and none from the case
  // before.
  auto good = [&] { return Discontinuous({"+0", "+1", "+3"}); };
  struct Case {
    std::string name;
    std::string bytes;
    std::string problem;
  };
  std::vector<Case> cases;
  const std::string whole = good().bytes();
  cases.push_back({"truncated", whole.substr(0, whole.size() - 10), "truncated"});
  // 300 bytes go past the 256-byte main header but stop within the signal headers, which with
  // three signals end at 1024.
  cases.push_back({"in the header", whole.substr(0, 300), "ends inside its header"});
  cases.push_back({"short", whole.substr(0, 100), "shorter than the 256-byte header"});
  cases.push_back({"longer", whole + "xyz", "3 bytes more than"});
  TestEdf e = good();
  // One signal too many: 256 * 5 instead of the right 256 * 4 = 1024.
  e.headerBytes = "1280";
  cases.push_back({"header size", e.bytes(), "header size field says 1280"});
  e = good();
  e.recordCount = "99999999";
  cases.push_back({"record count", e.bytes(), "promises 99999999 records"});
  e = good();
  // EDF uses -1 for a recording still being made, whose number of records is not yet known.
  e.recordCount = "-1";
  cases.push_back({"unfinished", e.bytes(), "never finished"});
  e = good();
  e.signals[0].physicalMinimum = "abc";
  cases.push_back(
      {"physical minimum", e.bytes(), "signal 1 physical minimum \"abc\" is not a number"});
  e = good();
  e.signals[1].samplesPerRecord = "2x";
  cases.push_back(
      {"samples", e.bytes(), "signal 2 samples per record \"2x\" is not a whole number"});
  e = good();
  // Empty here means a field of blanks; TestEdf fills in a right value only for the record count,
  // header size and signal count.
  e.recordSeconds = "";
  cases.push_back({"duration", e.bytes(), "record duration \"\" is not a number"});
  e = good();
  e.signalCount = "0";
  cases.push_back({"signals", e.bytes(), "names 0 signals"});
  e = good();
  e.signals[0].digitalMinimum = "40000";
  cases.push_back({"digital range", e.bytes(), "digital range 40000..32767"});
  e = good();
  e.version = "9";
  cases.push_back({"version", e.bytes(), "version field"});
  e = good();
  // Replaces the 16 annotation bytes that follow the 12 bytes of samples. An onset must begin with
  // a sign, so "1" does not count as one.
  e.records[1].replace(12, 16, Tal("1", 16));
  cases.push_back({"no onset", e.bytes(), "record 2: the time-keeping annotation is missing"});
  e = good();
  e.records[2].replace(12, 16, Tal("+2.x", 16));
  cases.push_back({"bad onset", e.bytes(), "record 3: the onset \"+2.x\" is not a number"});
  e = good();
  // Record 2 runs from 1 to 2 s, so a start at 1.5 falls inside it.
  e.records[2].replace(12, 16, Tal("+1.5", 16));
  cases.push_back({"overlap", e.bytes(), "record 3 begins at 1.5"});
  std::vector<std::string> apart;  // every record a stretch of its own
  // Onsets 2 s apart with records of 1 s leave a gap after each, giving 32768 stretches, one more
  // than allowed.
  for (int r = 0; r <= 32767; ++r) apart.push_back("+" + std::to_string(2 * r));
  cases.push_back({"stretches", Discontinuous(apart).bytes(),
                   "record 32768 begins stretch 32768; a recording of more than 32767"});
  e = good();
  // Without the annotation label no signal gives the onsets, which an EDF+D cannot do without.
  e.signals[2].label = "Other";
  cases.push_back({"no annotations", e.bytes(), "needs an annotation signal"});

  for (const Case& c : cases) {
    WriteFile("bad.edf", c.bytes);
    try {
      modhost::ReadRecording(Path("bad.edf"), {});
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const modhost::CliError& error) {
      const std::string reason = error.what();
      // A find result of 0 means the message begins with the path, not merely that it contains it.
      EXPECT_EQ(reason.rfind(Path("bad.edf") + ": ", 0), 0u) << c.name << ": " << reason;
      EXPECT_NE(reason.find(c.problem), std::string::npos) << c.name << ": " << reason;
    }
  }
}

TEST_F(EdfReader, AContinuousFileWithALyingHeaderIsRefusedBeforeEdflibReadsIt) {
  TestEdf edf;
  edf.reserved = "EDF+C";
  edf.signals = {{"A", "V", "-1", "1", "-32768", "32767", "100"},
                 {"EDF Annotations", "", "-1", "1", "-32768", "32767", "8"}};
  edf.records = {Int16s(std::vector<int>(100, 0)) + Tal("+0", 16)};
  // The file holds one record of 216 bytes (200 of samples, 16 of annotations), while the header
  // promises five, or 1080 bytes.
  edf.recordCount = "5";
  WriteFile("lies.edf", edf.bytes());
  try {
    modhost::ReadRecording(Path("lies.edf"), {});
    ADD_FAILURE() << "accepted";
  } catch (const modhost::CliError& error) {
    EXPECT_NE(std::string(error.what()).find("truncated"), std::string::npos) << error.what();
  }
}

}  // namespace
