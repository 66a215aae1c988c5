// The writers as a computation feeds them: in pieces of any size, stretch by stretch, giving
// the same bytes as one whole write; EDF+C that edflib opens at awkward rates, with the
// recording's identity and onset; labels kept apart; float WAV with the header its format
// needs; samples out of order refused, and a stop seen inside writing.
#include <edflib.h>

#include <cmath>
#include <cstring>
#include <random>

#include "cli_fixture.h"
#include "io/edf_formats.h"
#include "io/edf_header.h"
#include "io/formats.h"
#include "io/recording_sink.h"
#include "io/sample_spool.h"

namespace {

using modhost::OutputFormat;
using modhost::Recording;

// Builds a recording from pairs of onset and length, drawing the samples stretch by stretch and
// channel by channel. The seed is fixed, so the same arguments give the same samples again, and
// tests can compare files byte for byte. A length of 0 gives a stretch that still has all its
// channels, each of them empty.
Recording Noise(const std::vector<std::pair<double, size_t>>& stretches, double rate,
                size_t channels = 2) {
  std::mt19937 random(5);
  std::normal_distribution<float> value(0.0f, 25.0f);
  Recording r;
  for (size_t c = 0; c < channels; ++c)
    r.channels.push_back({"ch" + std::to_string(c), "uV", rate});
  for (const auto& [onset, length] : stretches) {
    modhost::RecordingStretch stretch{onset, std::vector<std::vector<float>>(channels)};
    for (auto& samples : stretch.samples) {
      samples.resize(length);
      for (float& v : samples) v = value(random);
    }
    r.stretches.push_back(stretch);
  }
  return r;
}

class RecordingSinks : public CliTest {
 protected:
  // Reads in binary so that no byte is translated on the way. A file that cannot be opened gives
  // an empty string.
  std::string Bytes(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  }

  // Feeds the recording in pieces whose lengths cycle through `pieces`.
  std::vector<std::string> WriteInPieces(const Recording& r, OutputFormat format,
                                         const std::string& name,
                                         const std::vector<size_t>& pieces) {
    // The sink learns the layout, with every stretch and its length, before the first sample
    // arrives; that is how it can tell later when a stretch is full.
    auto sink = modhost::CreateRecordingSink(format, Path(name), name, modhost::LayoutOf(r));
    // The count runs on across stretches, so a stretch need not begin with the first piece length.
    // With {7, 1000, 1} a stretch of 3000 takes eight pieces, the last cut to 977, and the next
    // stretch with samples starts at pieces[8 % 3], a piece of 1. `pieces` must not be empty, or
    // the remainder would divide by zero.
    size_t k = 0;
    for (size_t s = 0; s < r.stretches.size(); ++s) {
      const size_t length = r.stretches[s].samples[0].size();
      // An empty stretch gets no append at all, so the sink sees the stretch number jump from 0 to
      // 2 and has to accept that.
      for (size_t first = 0; first < length;) {
        const size_t count = std::min(pieces[k++ % pieces.size()], length - first);
        std::vector<std::span<const float>> channels;
        for (const auto& samples : r.stretches[s].samples) {
          channels.emplace_back(samples.data() + first, count);
        }
        sink->append(s, channels);
        first += count;
      }
    }
    return sink->finish();
  }
};

TEST_F(RecordingSinks, PiecesOfAnySizeGiveTheBytesOfOneWholeWrite) {
  // One recording has gaps, an empty stretch and a very short one; the other is a single long
  // stretch, one sample over 300 s. WAV is tried with the single stretch only.
  const Recording stretches = Noise({{0, 3000}, {10, 0}, {12, 1777}, {20, 5}}, 400);
  const Recording one = Noise({{0, 300001}}, 1000, 3);
  const struct {
    const Recording& recording;
    OutputFormat format;
    const char* name;
  } cases[] = {
      {stretches, OutputFormat::Csv, "s.csv"}, {stretches, OutputFormat::Edf, "s.edf"},
      {one, OutputFormat::Csv, "o.csv"},       {one, OutputFormat::Edf, "o.edf"},
      {one, OutputFormat::Wav, "o.wav"},
  };
  for (const auto& c : cases) {
    const std::string whole = std::string("whole-") + c.name;
    const std::vector<std::string> notes =
        modhost::WriteRecording(c.recording, c.format, Path(whole));
    for (const std::vector<size_t>& pieces :
         {std::vector<size_t>{1}, {7, 1000, 1}, {32767}, {70000, 3}}) {
      // The notes have to match as well as the bytes. Each list of pieces writes c.name anew,
      // while the whole file stays under its own name for comparison.
      EXPECT_EQ(WriteInPieces(c.recording, c.format, c.name, pieces), notes) << c.name;
      ASSERT_EQ(Bytes(c.name), Bytes(whole)) << c.name << " in pieces of " << pieces[0];
    }
  }
}

// Worker processes each keep their own channels, and then each writes a run of whole records
// from every worker's spool; the parts run here one after another, fed in pieces, and the
// file is the bytes of one writer.
TEST_F(RecordingSinks, EdfChannelsWrittenByWorkersGiveTheBytesOfOneWriter) {
  const Recording stretches = Noise({{0, 3000}, {10, 0}, {12, 1777}, {20, 5}}, 400, 3);
  const Recording one = Noise({{0, 300001}}, 1000, 3);
  using Ranges = std::vector<modhost::ChannelRange>;
  // Each split covers channels 0 to 2 once, in order and without gaps: {{0, 1}, {1, 2}} gives the
  // first worker channel 0 and the second channels 1 and 2.
  const Ranges splits[] = {{{0, 1}, {1, 2}}, {{0, 2}, {2, 1}}, {{0, 1}, {1, 1}, {2, 1}}};
  for (const Recording* r : {&stretches, &one}) {
    const std::vector<std::string> notes =
        modhost::WriteRecording(*r, OutputFormat::Edf, Path("whole.edf"));
    for (const Ranges& ranges : splits) {
      SCOPED_TRACE(std::to_string(ranges.size()) + " workers, the first with " +
                   std::to_string(ranges[0].count) + " channels");
      // Each worker with a spool file of its own; the workers sharing one, as when many
      // spools are open already; a worker's summary that never came.
      const struct {
        bool crowded;
        bool everySummary;
      } modes[] = {{false, true}, {true, true}, {false, false}};
      for (const auto [crowded, everySummary] : modes) {
        std::vector<std::unique_ptr<modhost::SampleSpool>> crowd;
        // The 64 spools stay open until this mode ends, so the workers' spools are made while all
        // of them exist.
        while (crowded && crowd.size() < 64) {
          crowd.push_back(std::make_unique<modhost::SampleSpool>(Path("crowd"), "crowd"));
        }
        auto sink = modhost::CreateRecordingSink(OutputFormat::Edf, Path("shared.edf"),
                                                 "shared.edf", modhost::LayoutOf(*r));
        // The sink is told of the split before any worker's part is asked for, and workerPart then
        // takes an index into these ranges.
        EXPECT_FALSE(sink->shareWriting(ranges)) << "this process takes no samples";
        std::vector<std::unique_ptr<modhost::SinkPart>> parts;
        std::vector<std::string> summaries;
        // All workers take their samples in this first loop, because write below needs the
        // summaries of every worker, not just its own.
        for (size_t w = 0; w < ranges.size(); ++w) {
          parts.push_back(sink->workerPart(w));
          ASSERT_TRUE(parts.back());
          for (size_t s = 0; s < r->stretches.size(); ++s) {
            const auto& samples = r->stretches[s].samples;
            for (size_t first = 0; first < samples[0].size(); first += 1000) {
              const size_t count = std::min<size_t>(1000, samples[0].size() - first);
              std::vector<std::span<const float>> channels;
              // Here c counts the recording's channels, but the spans are handed over from 0: a
              // worker with the range {1, 2} passes channels 1 and 2 as its first and second.
              for (size_t c = ranges[w].first; c < ranges[w].first + ranges[w].count; ++c) {
                channels.emplace_back(samples[c].data() + first, count);
              }
              parts.back()->append(s, channels);
            }
          }
          summaries.push_back(parts.back()->summary());
        }
        for (size_t w = 0; w < ranges.size(); ++w) {
          parts[w]->write(summaries);
          // In the last mode worker 1 still writes its records, but its summary is withheld from
          // the sink. Every split has at least two workers, so there is always a worker 1 to leave
          // out.
          if (everySummary || w != 1) sink->takeWorkerPart(w, summaries[w]);
        }
        if (!everySummary) {
          // finish has to throw here, so there are no notes and no finished file to compare.
          EXPECT_THROW(sink->finish(), modhost::CliError) << "a worker's channels are missing";
          continue;
        }
        EXPECT_EQ(sink->finish(), notes);
        ASSERT_EQ(Bytes("shared.edf"), Bytes("whole.edf"));
      }
    }
  }
}

// Written over a longer file, the output keeps nothing of it.
TEST_F(RecordingSinks, AnEdfWrittenOverALongerFileHoldsItsOwnBytesAlone) {
  const Recording small = Noise({{0, 2000}}, 500);
  modhost::WriteRecording(small, OutputFormat::Edf, Path("fresh.edf"));
  modhost::WriteRecording(Noise({{0, 200000}}, 500, 3), OutputFormat::Edf, Path("over.edf"));
  // The longer file had 200000 samples in each of three channels; if the writer only overwrote the
  // beginning, the rest would remain and the bytes would differ from the fresh file.
  modhost::WriteRecording(small, OutputFormat::Edf, Path("over.edf"));
  EXPECT_EQ(Bytes("over.edf"), Bytes("fresh.edf"));
}

TEST_F(RecordingSinks, EdfPlusCOpensInEdflibAtEveryRateWithItsRateAndOnsets) {
  const struct {
    double rate;
    size_t length;
    bool exact;  // the file states the rate exactly
  } cases[] = {
      {360, 20000, true}, {256.016, 5000, false}, {682.6667, 3000, false}, {500, 2503, true},
      {1000, 3600, true}, {44100, 7, true},       {0.5, 100, true},        {12.8, 64, true},
      {2048, 10, true},   {99.9, 1000, true},
  };
  for (const auto& c : cases) {
    const Recording r = Noise({{0, c.length}}, c.rate, 1);
    const std::vector<std::string> notes =
        modhost::WriteRecording(r, OutputFormat::Edf, Path("rate.edf"));
    // Each case writes the same path, and edflib refuses to open a file it still holds open, hence
    // the close at the end of the loop.
    edf_hdr_struct header{};
    ASSERT_EQ(edfopen_file_readonly(Path("rate.edf").c_str(), &header, EDFLIB_READ_ALL_ANNOTATIONS),
              0)
        << c.rate << " Hz: edflib error " << header.filetype;
    // edflib gives a record's duration in units of 100 ns, EDFLIB_TIME_DIMENSION of them to the
    // second. A record of 64 samples lasting 50000000 units, which is 5 s, would state 64 *
    // 10000000 / 50000000 = 12.8 Hz.
    const double stated = double(header.signalparam[0].smp_in_datarecord) * EDFLIB_TIME_DIMENSION /
                          double(header.datarecord_duration);
    if (c.exact) {
      EXPECT_DOUBLE_EQ(stated, c.rate) << c.rate;
    } else {
      // The tolerance is one part in a million, about 0.0007 Hz at 682.6667 Hz, and the first note
      // has to tell the user that the rate is not exact.
      EXPECT_NEAR(stated, c.rate, c.rate * 1e-6) << c.rate;
      ASSERT_FALSE(notes.empty());
      EXPECT_NE(notes.front().find("cannot give"), std::string::npos) << notes.front();
    }
    // EDF stores whole records of one fixed size, so the last may be filled up beyond the samples
    // given: the file may hold more than c.length, but not fewer.
    EXPECT_GE(header.signalparam[0].smp_in_file, (long long)c.length) << c.rate;
    edfclose_file(header.handle);
  }
}

TEST_F(RecordingSinks, EdfCarriesTheIdentityAndTheOnsetOrRefusesOnsetsItCannotWrite) {
  // EDF+C begins with its first record: a stretch 100 s on moves the start time on by 100 s.
  Recording r = Noise({{100.25, 2000}}, 200, 1);
  r.identity = {"X F 02-MAR-1961 Jane_Doe", "Startdate 02-MAR-2024 EEG-7 tech amp", "02.03.24",
                "10.11.12"};
  std::vector<std::string> notes = modhost::WriteRecording(r, OutputFormat::Edf, Path("id.edf"));
  std::string bytes = Bytes("id.edf");
  // Offsets in the fixed EDF header: the patient field takes 80 bytes from 8, the recording field
  // 80 from 88, the start date and time 8 each from 168, and the reserved field that names EDF+C
  // or EDF+D starts at 192.
  EXPECT_EQ(bytes.substr(8, 80).find("X F 02-MAR-1961 Jane_Doe"), 0u);
  EXPECT_EQ(bytes.substr(88, 80).find("Startdate 02-MAR-2024 EEG-7 tech amp"), 0u);
  EXPECT_EQ(bytes.substr(168, 16), "02.03.2410.12.52");
  EXPECT_EQ(bytes.substr(192, 5), "EDF+C");
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_NE(notes[0].find("moved on to 10.12.52 on 02.03.24"), std::string::npos) << notes[0];
  edf_hdr_struct header{};
  ASSERT_EQ(edfopen_file_readonly(Path("id.edf").c_str(), &header, EDFLIB_READ_ALL_ANNOTATIONS), 0);
  EXPECT_EQ(header.starttime_subsecond, 2500000) << "the quarter second stays in the onset";
  edfclose_file(header.handle);

  // Across a day and a century; and beyond the header's last year, EDF+D keeps the onset.
  r.stretches[0].onset = 100;
  // A start at 23.59.00 plus 100 s is 00.00.40 on the next day. Two-digit years from 85 to 99 mean
  // 1985 to 1999 and the others 2000 to 2084, so 99 rolls over to 00, and the recording field has
  // to state 2000 in full.
  r.identity = {"", "", "31.12.99", "23.59.00"};
  modhost::WriteRecording(r, OutputFormat::Edf, Path("day.edf"));
  bytes = Bytes("day.edf");
  EXPECT_EQ(bytes.substr(168, 16), "01.01.0000.00.40");
  EXPECT_EQ(bytes.substr(88, 32), "Startdate 01-JAN-2000 X X X     ");
  // Year 84 means 2084, and the day after its last would be written as 85, which reads as 1985.
  // The start time therefore cannot be moved on, and reading the file back has to give the onset
  // of 100 s.
  r.identity = {"", "", "31.12.84", "23.59.00"};
  notes = modhost::WriteRecording(r, OutputFormat::Edf, Path("late.edf"));
  EXPECT_EQ(Bytes("late.edf").substr(192, 5), "EDF+D");
  ASSERT_EQ(modhost::ReadEdf(Path("late.edf")).stretches.at(0).onset, 100);

  r.stretches[0].onset = 0;
  // Text that is not in the EDF+ form is kept behind X for each unknown subfield, with its spaces
  // turned into underscores because a space separates subfields. An empty start date becomes
  // 01-JAN-1985.
  r.identity = {"Jane Doe, born 1961", "a sleep study", "", ""};
  modhost::WriteRecording(r, OutputFormat::Edf, Path("free.edf"));
  bytes = Bytes("free.edf");
  EXPECT_EQ(bytes.substr(8, 80).find("X X X Jane_Doe,_born_1961 "), 0u);
  EXPECT_EQ(bytes.substr(88, 80).find("Startdate 01-JAN-1985 X X X a_sleep_study "), 0u);
  ASSERT_EQ(edfopen_file_readonly(Path("free.edf").c_str(), &header, EDFLIB_READ_ALL_ANNOTATIONS),
            0);
  edfclose_file(header.handle);

  // Onsets too far away in either direction, and an infinite one, must be refused with an error
  // rather than written as some other time.
  for (double onset : {1e60, 2e11, -1e12, double(INFINITY)}) {
    r.stretches[0].onset = onset;
    try {
      modhost::WriteRecording(r, OutputFormat::Edf, Path("late.edf"));
      ADD_FAILURE() << "wrote an onset of " << onset;
    } catch (const modhost::CliError& error) {
      EXPECT_NE(std::string(error.what()).find("beyond"), std::string::npos) << error.what();
    }
  }
}

TEST_F(RecordingSinks, LabelsCutToSixteenCharactersStayApart) {
  Recording r = Noise({{0, 100}}, 100, 4);
  // Each of these labels is 18 characters long, and the first 16 are the same, "Noise of Channel".
  // The first keeps that; the next two are cut to 14 characters to make room for ~2 and ~3. The
  // fourth is set below to a name that fits but is taken by then, so it becomes ~4.
  for (size_t c = 0; c < 4; ++c) r.channels[c].label = "Noise of Channel " + std::to_string(c + 1);
  r.channels[3].label = "Noise of Chann~2";  // already the name the second would get
  const std::vector<std::string> notes =
      modhost::WriteRecording(r, OutputFormat::Edf, Path("labels.edf"));
  const modhost::EdfHeader header = modhost::ReadEdfHeader(Path("labels.edf"));
  std::vector<std::string> labels;
  // Only the first four signals are compared, since an EDF+ file also carries a signal for its
  // annotations.
  for (size_t c = 0; c < 4; ++c) labels.push_back(header.signals[c].label);
  EXPECT_EQ(labels, (std::vector<std::string>{"Noise of Channel", "Noise of Chann~2",
                                              "Noise of Chann~3", "Noise of Chann~4"}));
  size_t renamed = 0;
  for (const std::string& note : notes)
    renamed += note.find("labels of the file differ") != std::string::npos;
  EXPECT_EQ(renamed, 3u);
}

TEST_F(RecordingSinks, FloatWavHasTheExtendedFmtChunkAndAFactChunk) {
  const Recording r = Noise({{0, 1000}}, 8000, 2);
  modhost::WriteRecording(r, OutputFormat::Wav, Path("f.wav"));
  const std::string bytes = Bytes("f.wav");
  // Copies the bytes because offsets such as 46 and 54 are not multiples of four. WAV numbers are
  // little-endian, so this reads them rightly on a little-endian machine.
  auto u32 = [&](size_t at) {
    uint32_t v;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
  };
  EXPECT_EQ(bytes.substr(12, 4), "fmt ");
  // The offsets follow from the chunk sizes: 12 bytes of RIFF header, then 8 + 18 for fmt end at
  // 38, 8 + 4 for fact end at 50, and the data header's 8 put the first sample at 58.
  EXPECT_EQ(u32(16), 18u) << "an fmt chunk with its extension size";
  EXPECT_EQ(uint8_t(bytes[20]), 3) << "IEEE float";
  EXPECT_EQ(bytes.substr(36, 2), std::string(2, '\0')) << "no extension bytes";
  EXPECT_EQ(bytes.substr(38, 4), "fact");
  EXPECT_EQ(u32(46), 1000u) << "the frame count";
  EXPECT_EQ(bytes.substr(50, 4), "data");
  // 1000 frames of 2 channels at 4 bytes each. The RIFF size at offset 4 leaves out its own first
  // 8 bytes, so it is 8058 - 8 = 8050.
  EXPECT_EQ(u32(54), 8000u);
  EXPECT_EQ(u32(4), bytes.size() - 8);
  ASSERT_EQ(bytes.size(), 58u + 8000u);
  float first[2];
  std::memcpy(first, bytes.data() + 58, 8);
  // Frames are interleaved: the first sample of channel 0 is followed by the first of channel 1.
  EXPECT_EQ(first[0], r.stretches[0].samples[0][0]);
  EXPECT_EQ(first[1], r.stretches[0].samples[1][0]);
}

TEST_F(RecordingSinks, SamplesOutOfOrderAreRefusedAndAStopIsSeenInsideWriting) {
  const Recording r = Noise({{0, 10}, {5, 10}}, 100, 2);
  const std::vector<float> ten(10), five(5), eleven(11);
  using Spans = std::vector<std::span<const float>>;
  // The output expects two stretches of ten samples in two channels, and each case breaks one rule
  // of that. The last one breaks none while appending: stretch 2 just stops at five, which can be
  // known only when finish is called.
  const struct {
    std::vector<std::pair<size_t, Spans>> appends;
    const char* reason;
  } cases[] = {
      {{{1, {ten, ten}}}, "stretch 2 began before stretch 1 was full"},
      {{{0, {ten, ten}}, {1, {five, five}}, {0, {five, five}}}, "came after stretch 2"},
      {{{0, {eleven, eleven}}}, "more samples than stretch 1 holds"},
      {{{0, {ten}}}, "a stretch or channel the output does not have"},
      {{{0, {ten, five}}}, "different counts"},
      {{{0, {ten, ten}}, {1, {five, five}}}, "stretch 2 was not filled"},
  };
  for (OutputFormat format : {OutputFormat::Csv, OutputFormat::Edf}) {
    for (const auto& c : cases) {
      // Creating, feeding and finishing are all inside the try, because the refusal may come from
      // append or from finish.
      try {
        auto sink =
            modhost::CreateRecordingSink(format, Path("order"), "order", modhost::LayoutOf(r));
        for (const auto& [stretch, channels] : c.appends) sink->append(stretch, channels);
        sink->finish();
        ADD_FAILURE() << "took: " << c.reason;
      } catch (const modhost::CliError& error) {
        EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
      }
    }
  }
  for (OutputFormat format : {OutputFormat::Csv, OutputFormat::Edf, OutputFormat::Wav}) {
    // Twenty samples, so that the two appends of ten fill the output exactly: without the stop
    // nothing else would be wrong and nothing would be thrown.
    const Recording one = Noise({{0, 20}}, 100, 2);
    auto sink = modhost::CreateRecordingSink(format, Path("stop"), "stop", modhost::LayoutOf(one));
    sink->append(0, Spans{ten, ten});
    modhost::RequestAbort();
    // A format may notice the stop in either call, so both are inside the expectation.
    EXPECT_THROW(
        {
          sink->append(0, Spans{ten, ten});
          sink->finish();
        },
        modhost::Aborted);
    // The request stays set until it is cleared, and would otherwise stop the next format's sink
    // too.
    modhost::ClearAbortRequest();
  }
}

TEST_F(RecordingSinks, AFailedWriteIsReportedWithTheDestinationNotTakenForSuccess) {
  // The CSV rows are written by a thread of their own: its failure must still reach the
  // caller.
  const Recording r = Noise({{0, 700000}}, 1000, 3);
  for (OutputFormat format : {OutputFormat::Csv, OutputFormat::Edf, OutputFormat::Wav}) {
    try {
      // /dev/full takes an open but answers each write with ENOSPC. The path and the name shown to
      // the user differ here, so the message is seen to use the name.
      auto sink =
          modhost::CreateRecordingSink(format, "/dev/full", "full.out", modhost::LayoutOf(r));
      for (size_t s = 0; s < r.stretches.size(); ++s) {
        const std::vector<std::span<const float>> channels(r.stretches[s].samples.begin(),
                                                           r.stretches[s].samples.end());
        // With 2.1 million samples in all, the error may surface here or wait until finish,
        // depending on how much is buffered; either will do, as long as it is a CliError with the
        // system's reason.
        sink->append(s, channels);
      }
      sink->finish();
      ADD_FAILURE() << "a full disk was taken for success";
    } catch (const modhost::CliError& error) {
      const std::string message = error.what();
      EXPECT_NE(message.find("full.out"), std::string::npos) << message;
      EXPECT_NE(message.find(std::strerror(ENOSPC)), std::string::npos) << message;
    }
  }
}

}  // namespace
