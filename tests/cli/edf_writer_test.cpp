// EDF+ written by modhost and read back: one stretch through edflib, several as EDF+D through
// our reader; the same floats within each signal's digital resolution, the same stretches,
// and notes for what EDF could not hold exactly.
#include <cmath>
#include <random>

#include "cli_fixture.h"
#include "io/edf_formats.h"
#include "io/formats.h"

namespace {

using modhost::Recording;

class EdfWriter : public CliTest {
 protected:
  static Recording Random(const std::vector<std::pair<double, size_t>>& stretches, double rate) {
    // The seed is fixed, so equal arguments give equal recordings. All samples come from one
    // generator, so channels and stretches differ from each other.
    std::mt19937 random(3);
    std::normal_distribution<float> value(0.0f, 40.0f);
    Recording r;
    // Both labels fit in EDF's 16 characters and both units in its 8, so tests that keep them can
    // expect no notes.
    r.channels = {{"RMS of EMG", "mV", rate}, {"Noise of Noise", "uV^2", rate}};
    for (const auto& [onset, length] : stretches) {
      modhost::RecordingStretch stretch{onset,
                                        {std::vector<float>(length), std::vector<float>(length)}};
      for (auto& channel : stretch.samples) {
        for (float& v : channel) v = value(random);
      }
      r.stretches.push_back(stretch);
    }
    return r;
  }

  // Every sample back within the resolution of its signal, in the same stretches.
  void ExpectSameWithinResolution(const Recording& written, const Recording& read) {
    // A failed ASSERT leaves only this helper, not the calling test, but it does stop the indexing
    // below from running past a missing channel or stretch.
    ASSERT_EQ(read.channels.size(), written.channels.size());
    ASSERT_EQ(read.stretches.size(), written.stretches.size());
    for (size_t c = 0; c < written.channels.size(); ++c) {
      EXPECT_EQ(read.channels[c].label, written.channels[c].label);
      EXPECT_EQ(read.channels[c].unit, written.channels[c].unit);
      EXPECT_DOUBLE_EQ(read.channels[c].rate, written.channels[c].rate);
      // The range is taken over all stretches because an EDF signal has one scale for the whole
      // file. A quiet stretch therefore gets the resolution set by the loudest one.
      float low = INFINITY, high = -INFINITY;
      for (const auto& stretch : written.stretches) {
        for (float v : stretch.samples[c]) low = std::min(low, v), high = std::max(high, v);
      }
      // The range fields round outwards, a little, so allow a step and a half.
      const double step = 1.5 * (double(high) - low) / 65535;
      for (size_t s = 0; s < written.stretches.size(); ++s) {
        EXPECT_NEAR(read.stretches[s].onset, written.stretches[s].onset, 1e-6);
        const auto& in = written.stretches[s].samples[c];
        const auto& out = read.stretches[s].samples[c];
        ASSERT_EQ(out.size(), in.size()) << "stretch " << s;
        // ASSERT stops at the first sample that is off, where EXPECT could report thousands.
        for (size_t i = 0; i < in.size(); ++i) ASSERT_NEAR(out[i], in[i], step) << "sample " << i;
      }
    }
  }
};

TEST_F(EdfWriter, OneStretchReadsBackThroughEdflib) {
  const Recording r = Random({{0, 2503}}, 500);  // 2503 is prime: one record of 5.006 s
  EXPECT_TRUE(modhost::WriteRecording(r, modhost::OutputFormat::Edf, Path("one.edf")).empty());
  // A single stretch has no gap to record, so the file must not be marked discontinuous.
  EXPECT_FALSE(modhost::ReadEdfHeader(Path("one.edf")).discontinuous);
  ExpectSameWithinResolution(r, modhost::ReadEdf(Path("one.edf")));
}

TEST_F(EdfWriter, SeveralStretchesReadBackAsEdfPlusDWithTheirGaps) {
  // At 400 samples per second the stretches last 3, 2 and 1 s. The gaps are therefore 0.25 s, from
  // 3 to 3.25, and 4.75 s, from 5.25 to 10.
  const Recording r = Random({{0, 1200}, {3.25, 800}, {10, 400}}, 400);
  EXPECT_TRUE(modhost::WriteRecording(r, modhost::OutputFormat::Edf, Path("gaps.edf")).empty());
  EXPECT_TRUE(modhost::ReadEdfHeader(Path("gaps.edf")).discontinuous);
  ExpectSameWithinResolution(r, modhost::ReadEdf(Path("gaps.edf")));
}

TEST_F(EdfWriter, WhatEdfCannotHoldIsToldOrRefused) {
  Recording r = Random({{0, 7}}, 44100);  // no record of whole 10-microsecond steps divides 7
  r.channels[0].label = "a label longer than sixteen";
  // The two bytes are the UTF-8 micro sign, which is written as a plain u. The unit is then cut to
  // 8 characters, giving "uV per s".
  r.channels[1].unit = "\xC2\xB5V per second";
  const std::vector<std::string> notes =
      modhost::WriteRecording(r, modhost::OutputFormat::Edf, Path("notes.edf"));
  // The notes are checked by position: label first, then unit, then the filled record. The count
  // must hold before they are indexed.
  ASSERT_EQ(notes.size(), 3u);
  EXPECT_NE(notes[0].find("cut to \"a label longer t\""), std::string::npos) << notes[0];
  EXPECT_NE(notes[1].find("cut to \"uV per s\""), std::string::npos) << notes[1];
  EXPECT_NE(notes[2].find("filled up"), std::string::npos) << notes[2];
  const Recording back = modhost::ReadEdf(Path("notes.edf"));
  // The 7 samples are filled up to a record of one second, 44100 samples. Index 6 is the last real
  // sample, and the filling repeats its value to the end.
  ASSERT_EQ(back.stretches[0].samples[0].size(), 44100u);
  EXPECT_NEAR(back.stretches[0].samples[0][6], r.stretches[0].samples[0][6], 0.01);
  EXPECT_NEAR(back.stretches[0].samples[0][44099], r.stretches[0].samples[0][6], 0.01);

  // The label and unit from above would still only give notes, but a NaN has no digital value, so
  // the write has to throw.
  r.stretches[0].samples[1][3] = std::nanf("");
  try {
    modhost::WriteRecording(r, modhost::OutputFormat::Edf, Path("nan.edf"));
    ADD_FAILURE() << "wrote a not-a-number";
  } catch (const modhost::CliError& error) {
    EXPECT_NE(std::string(error.what()).find("holds the value nan"), std::string::npos)
        << error.what();
  }
}

}  // namespace
