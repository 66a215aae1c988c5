// modhost compute on CSV recordings with the real module: the published worked examples, the
// agreement with the module called through the host directly, chained functions, refused
// options and channels, and a run stopped by the user.
#include <cmath>
#include <cstring>
#include <random>

#include "cli_fixture.h"
#include "commands/build_paths.h"
#include "engine/session.h"
#include "hostkit/host.h"
#include "io/csv_format.h"
#include "io/number_text.h"
#include "toolbox/memory.h"

namespace {

using hostkit::Function;
using modhost::ReadCsv;
using modhost::Recording;
using modhost::RunCompute;

// Tests here write small CSV files, hand RunCompute an argument list through Run, and compare what
// comes back: the output file read by ReadCsv, the printed text, or the message of a refusal.
// Where no table of answers exists, the numbers are reached by a second route, either ComputeBlock
// driving the module block by block in a hostkit::Host, or two runs joined by a file in place of
// one chained run. Both comparisons are exact, so they lean on samples passing through CSV text
// unchanged. Output names are used again from case to case, so a result must be read before the
// next run.
class ComputeCommand : public CliTest {
 protected:
  // A CSV file of the channels' columns, stretches separated by blank lines.
  void WriteCsvFile(const std::string& name, const std::string& header,
                    const std::vector<std::vector<std::vector<float>>>& stretches) {
    // The nesting is stretches[stretch][channel][sample], while a CSV row holds one sample of
    // every channel, so the loops below turn the inner two levels round.
    std::string text = header + "\n";
    for (size_t s = 0; s < stretches.size(); ++s) {
      // The blank line goes before every stretch but the first, since it is what makes the reader
      // begin a new stretch.
      if (s) text += "\n";
      // The row count comes from channel 0, so a stretch needs at least one channel, and its other
      // channels must be no shorter than the first.
      for (size_t i = 0; i < stretches[s][0].size(); ++i) {
        for (size_t c = 0; c < stretches[s].size(); ++c) {
          // The text must read back as the very same float, or the exact comparisons in the tests
          // that use this file would fail.
          text += (c ? "," : "") + modhost::FloatText(stretches[s][c][i]);
        }
        text += "\n";
      }
    }
    WriteFile(name, text);
  }
};

TEST_F(ComputeCommand, GivesTheWorkedExamplesInEveryModeAndAlignment) {
  WriteFile("ramp.csv", "x\n1\n2\n3\n4\n5\n6\n7\n8\n");  // 0.02 s at 200 Hz: 4 samples
  const struct {
    const char* mode;
    const char* align;
    // With a window of 4, block centred gives the first four outputs sqrt((1+4+9+16)/4) = 2.7386
    // and the rest sqrt((25+36+49+64)/4) = 6.5955. Moving centred covers two samples before the
    // output, the output's own and one after: output 3 takes 2 to 5, sqrt(54/4) = 3.6742. At the
    // ends the mean is over the samples that exist, so output 0 is sqrt((1+4)/2) = 1.5811. Block
    // trailing grows over the first four, then holds 2.7386.
    std::vector<double> expected;
  } cases[] = {
      {"block", "centred", {2.7386, 2.7386, 2.7386, 2.7386, 6.5955, 6.5955, 6.5955, 6.5955}},
      {"block", "trailing", {1, 1.5811, 2.1602, 2.7386, 2.7386, 2.7386, 2.7386, 2.7386}},
      {"moving", "centred", {1.5811, 2.1602, 2.7386, 3.6742, 4.6368, 5.6125, 6.5955, 7.0475}},
      {"moving", "trailing", {1, 1.5811, 2.1602, 2.7386, 3.6742, 4.6368, 5.6125, 6.5955}},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(
        Run(RunCompute, {Path("ramp.csv"), "--rate", "200", "--function", "rms", "--window", "0.02",
                         "--mode", c.mode, "--align", c.align, "--output", Path("out.csv")}),
        0);
    // A CSV file holds no rate, so the reader is given the one the run used.
    const Recording out = ReadCsv(Path("out.csv"), 200);
    ASSERT_EQ(out.channels.size(), 1u);
    EXPECT_EQ(out.channels[0].label, "RMS of x");
    ASSERT_EQ(out.stretches.size(), 1u);
    const std::vector<float>& values = out.stretches[0].samples[0];
    // This must stop the test on a wrong count, because the loop below indexes eight values.
    ASSERT_EQ(values.size(), 8u);
    for (size_t i = 0; i < 8; ++i) {
      // The expected values are rounded to four decimals, which alone can put them off by up to
      // 0.00005.
      EXPECT_NEAR(values[i], c.expected[i], 5e-5) << c.mode << " " << c.align << " output " << i;
    }
  }
}

// Selector 8 over one whole block, straight through the host's entry call.
std::vector<float> ComputeBlock(hostkit::Host& host, int16_t channel, int16_t block,
                                bool trailing) {
  hostkit::Document& doc = host.document();
  const int32_t length = doc.blockLength(block);
  // Room for one float per sample of the block; the module writes its results here, and this
  // function owns the handle until DisposeHandle.
  Handle output = NewHandle(length * int32_t(sizeof(float)));
  SelectorParams p{};
  p.computeRecorded.settings = doc.shown(channel)->settings;
  // The module gets the raw samples of the channel, so its results are raw too and the caller
  // applies the scale and offset of host.units.
  p.computeRecorded.ownData = doc.rawData(channel, block);
  p.computeRecorded.output = output;
  p.computeRecorded.block = block;
  p.computeRecorded.start = 0;
  // The range is half open, from 0 up to but not including length. The cast to 16 bits holds
  // because the blocks used here have at most 64 samples.
  p.computeRecorded.end = int16_t(length);
  p.computeRecorded.alignTrailing = trailing;
  host.call(doc.shown(channel)->function, kSelComputeRecorded, p);
  // The handle is dereferenced only after the call, since a handle's memory may be moved while
  // other code allocates.
  const float* out = reinterpret_cast<float*>(*output);
  // The values are copied out before the handle is disposed of, which would leave the pointer
  // dangling.
  std::vector<float> values(out, out + length);
  DisposeHandle(output);
  return values;
}

TEST_F(ComputeCommand, AgreesWithTheModuleCalledThroughTheHost) {
  // A fixed seed gives the same samples on each run, so a mismatch can be reproduced.
  std::mt19937 random(7);
  std::normal_distribution<float> noise(0.0f, 2.0f);
  // Neither length is a multiple of the block length 64 (300 = 4 * 64 + 44 and 170 = 2 * 64 + 42),
  // so incomplete blocks are covered as well as the step from one stretch to the next.
  std::vector<std::vector<std::vector<float>>> stretches = {
      {std::vector<float>(300), std::vector<float>(300)},
      {std::vector<float>(170), std::vector<float>(170)}};
  for (auto& stretch : stretches) {
    for (auto& channel : stretch) {
      for (float& v : channel) v = noise(random) + 1.0f;
    }
  }
  WriteCsvFile("in.csv", "A (mV),B (uV)", stretches);

  // Power is set only with Noise, because the command refuses --output-kind for rms.
  const struct {
    Function function;
    bool moving, trailing, power;
  } cases[] = {
      {Function::RMS, false, false, false},  {Function::RMS, true, true, false},
      {Function::Noise, false, true, false}, {Function::Noise, true, false, false},
      {Function::Noise, true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(FunctionLabel(c.function)) + " moving " + std::to_string(c.moving) +
                 " trailing " + std::to_string(c.trailing) + " power " + std::to_string(c.power));
    // The sources are named once by number and once by label, and in reverse order, so the output
    // columns must follow the options (B, then A) and not the file. The window of 0.011 s is 11
    // samples at 1000 Hz.
    std::vector<std::string> args = {Path("in.csv"),
                                     "--rate",
                                     "1000",
                                     "--block-length",
                                     "64",
                                     "--source",
                                     "2",
                                     "--source",
                                     "A",
                                     "--window",
                                     "0.011",
                                     "--function",
                                     c.function == Function::RMS ? "rms" : "noise",
                                     "--mode",
                                     c.moving ? "moving" : "block",
                                     "--align",
                                     c.trailing ? "trailing" : "centred",
                                     "--output",
                                     Path("out.csv")};
    if (c.power) args.insert(args.end(), {"--output-kind", "power"});
    ASSERT_EQ(Run(RunCompute, args), 0);
    const Recording out = ReadCsv(Path("out.csv"), 1000);

    // Each case gets a host of its own, so no setting or document content carries over from the
    // case before.
    hostkit::Host host(std::make_unique<hostkit::Module>(modhost::DefaultModulePath()));
    host.assignExtensionRefs();
    hostkit::Document& doc = host.document();
    // Channels are numbered from 1 in the order they are added: sources B and A become 1 and 2,
    // their outputs 3 and 4, matching the order of the --source options.
    doc.addChannel("B");
    doc.setDefaultScaling(1, hostkit::MakeScaling(0, 1, "uV"));
    doc.addChannel("A");
    doc.setDefaultScaling(2, hostkit::MakeScaling(0, 1, "mV"));
    doc.addChannel("out B");
    doc.addChannel("out A");
    std::vector<std::vector<int16_t>> blocks;
    for (const auto& stretch : stretches) {
      // The columns are swapped to fit that order, stretch[1] being B. The interval of 0.001 s and
      // the 64 samples repeat --rate and --block-length; the block numbers are kept for the
      // comparison below.
      blocks.push_back(doc.stretchBlocks(doc.addStretch(0.001, {stretch[1], stretch[0]}, 64)));
    }
    for (int16_t channel : {3, 4}) {
      // The function has to be shown before the rest, because ComputeBlock takes both the function
      // and its settings from doc.shown(channel). Alignment is not among the settings applied
      // here; it goes to ComputeBlock as an argument.
      ASSERT_TRUE(host.showFunction(channel, c.function));
      // Output channel 3 reads source 1, and 4 reads source 2.
      host.applySetting(channel, 8193, int16_t(channel - 2));
      host.applySetting(channel, 8195, int16_t(9));
      host.applySetting(channel, 8196, 0.011);
      host.applySetting(channel, 8197, !c.moving);
      if (c.function == Function::Noise) host.applySetting(channel, 8198, int16_t(c.power));
    }
    // Output column 0 belongs to host channel 3 and column 1 to channel 4, here and in the sample
    // comparison.
    EXPECT_EQ(out.channels[0].label, host.sourceTitle(3));
    EXPECT_EQ(out.channels[1].label, host.sourceTitle(4));
    // Channel 0 comes from B, so its unit is uV, squared when the output is a power.
    EXPECT_EQ(out.channels[0].unit, c.power ? "uV^2" : "uV");
    ASSERT_EQ(out.stretches.size(), 2u);
    for (size_t s = 0; s < 2; ++s) {
      for (int16_t channel : {3, 4}) {
        std::vector<float> expected;
        // The host yields one block at a time, while the file holds whole stretches, so the blocks
        // are joined in order before comparing.
        for (int16_t block : blocks[s]) {
          const UnitsInfo units = host.units(channel, block);
          for (float v : ComputeBlock(host, channel, block, c.trailing)) {
            // The scaling is done in double and rounded once to float. Doing it in float could
            // change the last bit and break the exact comparison.
            expected.push_back(float(double(v) * units.scale + units.offset));
          }
        }
        // No tolerance is needed: both sides come from the same module given the same samples,
        // settings and block length.
        EXPECT_EQ(out.stretches[s].samples[size_t(channel - 3)], expected)
            << "stretch " << s << " channel " << channel;
      }
    }
    EXPECT_TRUE(host.breaches().empty());
  }
}

TEST_F(ComputeCommand, ASourceThatShowsAFunctionIsReadAsItsComputedData) {
  // One run that reads the source function's output against two runs, the first writing that
  // output to a file. Blocks of 37 samples: the windows reach over several blocks, of which
  // the source function computes only those around the block being computed.
  std::mt19937 random(11);
  // Blocks of 37 leave short last blocks: 500 = 13 * 37 + 19, and 260 = 7 * 37 + 1, a block of a
  // single sample. At 500 Hz a window of 0.2 s is 100 samples and one of 0.3 s is 150, more than
  // four blocks.
  std::uniform_real_distribution<float> sample(-3.0f, 3.0f);
  std::vector<float> x(500), y(260);
  for (float& v : x) v = sample(random);
  for (float& v : y) v = sample(random);
  WriteCsvFile("in.csv", "x", {{x}, {y}});
  const struct {
    const char *function, *sourceFunction, *title;
    // Each row needs at least two entries, since the trace message prints settings[1].
    std::vector<std::string> settings;
  } cases[] = {
      {"noise", "rms", "Noise of RMS of x", {"--window", "0.2", "--mode", "moving"}},
      {"rms", "noise", "RMS of Noise of x", {"--window", "0.2", "--mode", "block"}},
      {"rms",
       "rms",
       "RMS of RMS of x",
       {"--window", "0.3", "--mode", "block", "--align", "trailing"}},
      {"noise",
       "noise",
       "Noise of Noise of x",
       {"--window-choice", "3", "--mode", "moving", "--align", "trailing"}},
      {"noise", "rms", "Noise of RMS of x", {"--mode", "block", "--align", "trailing"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.function) + " of " + c.sourceFunction + " " + c.settings[1]);
    // Adds the shared options to all three runs, so they differ only in how the functions are
    // joined. Both functions of a chain are thus expected to use the same window, mode and
    // alignment.
    auto with = [&](std::vector<std::string> args) {
      args.insert(args.end(), {"--rate", "500", "--block-length", "37"});
      args.insert(args.end(), c.settings.begin(), c.settings.end());
      return args;
    };
    ASSERT_EQ(Run(RunCompute,
                  with({Path("in.csv"), "--function", c.function, "--source-function",
                        c.sourceFunction, "--data", "computed", "--output", Path("chained.csv")})),
              0);
    ASSERT_EQ(Run(RunCompute, with({Path("in.csv"), "--function", c.sourceFunction, "--output",
                                    Path("first.csv")})),
              0);
    // The second function reads the first one's output as an ordinary channel, which is what the
    // chained run has to match.
    ASSERT_EQ(Run(RunCompute, with({Path("first.csv"), "--function", c.function, "--output",
                                    Path("twice.csv")})),
              0);
    const Recording chained = ReadCsv(Path("chained.csv"), 500);
    const Recording twice = ReadCsv(Path("twice.csv"), 500);
    EXPECT_EQ(chained.channels[0].label, c.title);
    ASSERT_EQ(chained.stretches.size(), 2u);
    for (size_t s = 0; s < 2; ++s) {
      // Every float must be equal, so a source block computed from too few neighbours would show
      // up here.
      EXPECT_EQ(chained.stretches[s].samples, twice.stretches[s].samples) << "stretch " << s;
    }
  }
}

TEST_F(ComputeCommand, ChannelsOfDifferentRatesAreRefusedNamingEachRate) {
  Recording r;
  // A CSV file has one rate for all its channels, so this recording is built by hand. Both
  // channels last 0.1 s: 100 samples at 1000 Hz and 1 at 10 Hz.
  r.channels = {{"EMG", "mV", 1000}, {"Temp", "C", 10}};
  r.stretches.push_back({0, {std::vector<float>(100, 1.0f), std::vector<float>(1, 20.0f)}});
  modhost::SessionPlan plan;
  plan.modulePath = modhost::DefaultModulePath();
  // Sources count from 0 here, but the message counts from 1, so index 0 is expected as "1 EMG".
  plan.sources = {0, 1};
  try {
    // The constructor itself has to throw; the line after it is reached only if both rates were
    // accepted.
    modhost::Session session(r, plan, progress_);
    ADD_FAILURE() << "accepted two rates";
  } catch (const modhost::CliError& error) {
    EXPECT_NE(std::string(error.what()).find("1 EMG 1000 Hz, 2 Temp 10 Hz"), std::string::npos)
        << error.what();
  }
}

TEST_F(ComputeCommand, MistakenOptionsAreRefusedBeforeAnythingIsWritten) {
  WriteFile("in.csv", "x,y\n1,2\n3,4\n");
  const std::string in = Path("in.csv");
  const std::string out = Path("out.csv");
  const struct {
    std::vector<std::string> args;
    // A fragment that must occur in the message, so the wording around it may change freely.
    const char* reason;
  } cases[] = {
      {{in, "--output", out}, "needs a sample rate (--rate HZ)"},
      {{in, "--rate", "100"}, "nothing to write"},
      {{in, "--rate", "-5", "--output", out}, "--rate needs a positive number"},
      {{in, "--rate", "100", "--mode", "sliding", "--output", out}, "--mode is moving or block"},
      {{in, "--rate", "100", "--window", "5000", "--output", out}, "0.00001 to 3600"},
      {{in, "--rate", "100", "--window-choice", "10", "--output", out}, "from 1 to 9"},
      {{in, "--rate", "100", "--window", "1", "--window-choice", "3", "--output", out},
       "only --window-choice 8 or 9"},
      {{in, "--rate", "100", "--output-kind", "power", "--output", out}, "a setting of noise"},
      {{in, "--rate", "100", "--source", "3", "--output", out},
       "channel 3 is not in the recording"},
      {{in, "--rate", "100", "--source", "z", "--output", out}, "no channel labelled \"z\""},
      {{in, "--rate", "100", "--block-length", "40000", "--output", out}, "from 1 to 32767"},
      {{in, "--rate", "100", "--output", Path("out.xyz")}, "unknown output format"},
      {{in, "--rate", "100", "--colour", "red", "--output", out}, "unknown option --colour"},
      {{in, "--rate", "100", "--output", out, "--module", Path("none.so")},
       "cannot load the module"},
      {{Path("none.csv"), "--rate", "100", "--output", out}, "none.csv: cannot open"},
      {{in, "--rate", "100", "--gaps", "join", "--output", out}, "--gaps is keep or split"},
      {{in, "--rate", "100", "--start-date", "2024-02-30", "--output", out},
       "a date written YYYY-MM-DD"},
      {{in, "--rate", "100", "--start-date", "2090-01-01", "--output", out}, "1985 to 2084"},
      {{in, "--rate", "100", "--start-time", "24:00:00", "--output", out},
       "a time of day written HH:MM:SS"},
      {{in, "--rate", "100", "--patient", "tab\there", "--output", out}, "printable ASCII"},
  };
  for (const auto& c : cases) {
    const std::string reason = Failure(RunCompute, c.args);
    EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    // The directory may hold nothing but the input. As the cases share it, a file left by one
    // would fail the later ones as well.
    EXPECT_EQ(Files(), std::vector<std::string>{"in.csv"}) << c.reason;
  }
}

TEST_F(ComputeCommand, InfoKeepsItsColumnsAfterUnitsBeyondAscii) {
  // The micro sign takes two bytes in UTF-8 but one column on screen. Padding counted in bytes
  // would put the rate of channel 1 one column too far left.
  WriteFile("in.csv", "x (\xC2\xB5V),y (mV)\n1,2\n3,4\n");
  ASSERT_EQ(Run(modhost::RunInfo, {Path("in.csv"), "--rate", "500"}), 0);
  const std::string text = Printed();
  for (const char* row : {"channel  label             unit      rate\n",
                          "  1      x                 \xC2\xB5V        500 Hz\n",
                          "  2      y                 mV        500 Hz\n"}) {
    EXPECT_NE(text.find(row), std::string::npos) << row << "\n" << text;
  }
}

TEST_F(ComputeCommand, TellsWhatItWroteInTheSingularOrThePlural) {
  WriteFile("one.csv", "x\n1\n");
  ASSERT_EQ(Run(RunCompute, {Path("one.csv"), "--rate", "100", "--output", Path("out.csv")}), 0);
  // The whole text is compared, here and below, so Printed has to return the output of the latest
  // run alone.
  EXPECT_EQ(Printed(), "wrote " + Path("out.csv") + ": 1 channel, 1 stretch, 1 sample each\n");
  // Two rows, a blank line and one row make 2 stretches, and the 3 samples are each channel's
  // total over both.
  WriteFile("two.csv", "x,y\n1,2\n3,4\n\n5,6\n");
  ASSERT_EQ(Run(RunCompute, {Path("two.csv"), "--rate", "100", "--source", "1", "--source", "2",
                             "--output", Path("out.csv")}),
            0);
  EXPECT_EQ(Printed(), "wrote " + Path("out.csv") + ": 2 channels, 2 stretches, 3 samples each\n");
}

TEST_F(ComputeCommand, ARunStoppedByTheUserLeavesNoOutputFile) {
  // 20 s at 1000 Hz, long enough that the run must report being busy at least once.
  std::vector<float> x(20000);
  for (size_t i = 0; i < x.size(); ++i) x[i] = float(std::sin(double(i) * 0.01));
  WriteCsvFile("in.csv", "x", {{x}});
  int busyCalls = 0;
  progress_.onBusy = [&](hostkit::BusyEvent) {
    // The stop is requested from inside the run, at the first report only; later reports are just
    // counted.
    if (++busyCalls == 1) modhost::RequestAbort();
  };
  EXPECT_THROW(Run(RunCompute, {Path("in.csv"), "--rate", "1000", "--mode", "moving", "--output",
                                Path("out.csv")}),
               modhost::Aborted);
  // Nothing may remain of the output, not even a partial file.
  EXPECT_EQ(Files(), std::vector<std::string>{"in.csv"});
  EXPECT_GT(busyCalls, 0);
}

}  // namespace
