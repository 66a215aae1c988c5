// RMS over recorded data through Main1: the worked examples, the oracle on random documents,
// and the paths for short windows, the own channel and abort.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "abi/settings.h"
#include "module_host.h"
#include "rms_oracle.h"

namespace {

using hostkit::Function;
using hostkit::MakeScaling;

// Requests run against a document built in a fixed order: channels, then stretches, then the shown
// function, then its settings. A channel's number is its place in the order of adding, counted
// from 1, so the tests can name channels by plain numbers.
class RMSRecorded : public ModuleHostTest {
 protected:
  // Channel 1 holds the samples; channel 2 shows RMS of channel 1.
  int16_t OneStretch(const std::vector<float>& samples, double interval,
                     int32_t blockLength = kMaxBlockLength) {
    // Channel 2 gets zeros as its own samples, so a computation that read the shown channel
    // instead of its source would give 0 and miss the expected values.
    doc().addChannel("Source");
    doc().addChannel("RMS");
    doc().addStretch(interval, {samples, std::vector<float>(samples.size(), 0.0f)}, blockLength);
    EXPECT_TRUE(host().showFunction(2, Function::RMS));
    host().applySetting(2, kSetSource, int16_t(1));
    return 2;
  }
  // The setting is block mode, so the flag goes in inverted. A new record starts in block mode.
  void Moving(int16_t channel, bool moving) {
    host().applySetting(channel, kSetBlockMode, !moving);
  }
};

// The value 2.7386 is the root of (1 + 4 + 9 + 16) / 4 = 7.5. Centred moving windows reach two
// samples back and one ahead and are cut at the ends: output 0 sees 1 and 2 and gives 1.5811,
// output 7 sees 6, 7 and 8 and gives 7.0475. In trailing block mode output 7 still shows the first
// window, because a completed window counts only from the position after its last sample.
TEST_F(RMSRecorded, WorkedExamples) {
  const int16_t rms = OneStretch({1, 2, 3, 4, 5, 6, 7, 8}, 0.005);  // 0.02 s = 4 samples
  struct Case {
    bool moving;
    bool trailing;
    std::vector<double> expected;
  } cases[] = {
      {false, false, {2.7386, 2.7386, 2.7386, 2.7386, 6.5955, 6.5955, 6.5955, 6.5955}},
      {false, true, {1, 1.5811, 2.1602, 2.7386, 2.7386, 2.7386, 2.7386, 2.7386}},
      {true, false, {1.5811, 2.1602, 2.7386, 3.6742, 4.6368, 5.6125, 6.5955, 7.0475}},
      {true, true, {1, 1.5811, 2.1602, 2.7386, 3.6742, 4.6368, 5.6125, 6.5955}},
  };
  // One channel serves all four cases: the mode is kept in its settings, while trailing travels
  // with each request.
  for (const Case& c : cases) {
    Moving(rms, c.moving);
    const std::vector<float> out = ComputeRequest(rms, 1, 0, 8, c.trailing);
    for (size_t i = 0; i < 8; ++i) {
      // The expected values are rounded to four decimals, so half a unit of the fourth decimal is
      // allowed.
      EXPECT_NEAR(out[i], c.expected[i], 5e-5)
          << "moving " << c.moving << " trailing " << c.trailing << " output " << i;
    }
  }
}

TEST_F(RMSRecorded, AWindowOfOneSampleGivesMagnitudesWithoutOffsetOrBusy) {
  doc().addChannel("Source");
  doc().setDefaultScaling(1, MakeScaling(-1.0, 1.0, "V"));
  // At 0.5 s per sample the default window of 0.02 s rounds to no whole sample, which takes the
  // path for windows of at most one sample. Had the offset of -1 been applied, the sample 2 would
  // give |2 - 1| - 1 = 0 instead of 2.
  doc().addStretch(0.5, {{-3, 2, -0.5, 4}});
  ASSERT_TRUE(host().showFunction(1, Function::RMS));
  int busyCalls = 0;
  host().knobs().progress = [&](hostkit::BusyEvent, int32_t) { ++busyCalls; };
  const std::vector<float> out = ComputeRequest(1, 1, 1, 4, false, 9.0f);
  // The request starts at index 1, so index 0 keeps the fill of 9.
  EXPECT_EQ(out, (std::vector<float>{9, 2, 0.5f, 4}));
  EXPECT_EQ(busyCalls, 0);
}

TEST_F(RMSRecorded, TheOffsetIsAddedAndItsMagnitudeTakenOff) {
  doc().addChannel("Source");
  doc().addChannel("RMS");
  // offset / (scale * secondScale) = -1 data unit.
  doc().setDefaultScaling(1, MakeScaling(-2.0, 1.0, "V", 2.0));
  doc().addStretch(0.005, {std::vector<float>(40, 2.0f), std::vector<float>(40, 0.0f)});
  ASSERT_TRUE(host().showFunction(2, Function::RMS));
  host().applySetting(2, kSetSource, int16_t(1));
  // Each sample becomes 2 - 1 = 1, the RMS of any window is 1, and taking off the magnitude 1
  // leaves 0, whichever way the windows lie.
  for (bool moving : {false, true}) {
    Moving(2, moving);
    for (float v : ComputeRequest(2, 1, 0, 40, false)) EXPECT_NEAR(v, 0.0f, 1e-6);
  }
}

TEST_F(RMSRecorded, AnAbortSeenAtOutput200LeavesTheLaterOutputsAlone) {
  const int16_t rms = OneStretch(std::vector<float>(1000, 1.0f), 0.005);
  Moving(rms, true);
  host().knobs().abortAtPoll = 2;  // the polls come at outputs 100, 200, ...
  // The fill is negative, which no RMS without an offset can be, so an untouched output is easy to
  // tell from a computed one.
  const std::vector<float> out = ComputeRequest(rms, 1, 0, 1000, false, -7.0f);
  // The output at which the abort is seen is still written; the computation stops after it.
  EXPECT_EQ(out[200], 1.0f);
  EXPECT_EQ(out[201], -7.0f);
  EXPECT_EQ(out[999], -7.0f);
}

// Requests are half open, so start 2 with end 2 is an empty range and the fill must survive
// everywhere.
TEST_F(RMSRecorded, ARequestWithEndNotAfterStartWritesNothing) {
  const int16_t rms = OneStretch({1, 2, 3, 4}, 0.005);
  EXPECT_EQ(ComputeRequest(rms, 1, 2, 2, false, 5.0f), (std::vector<float>(4, 5.0f)));
}

// One random document: channel 1 a raw source with an offset, channel 2 showing RMS of its own
// raw data, channel 3 RMS of channel 1, channel 4 RMS of channel 3's computed data.
void CheckRandomDocument(std::mt19937& random) {
  // A host of its own for each document keeps channels, settings and recorded breaches from
  // carrying over between rounds.
  hostkit::Host host(std::make_unique<hostkit::Module>(RMSNOISE_MODULE_PATH));
  host.assignExtensionRefs();
  hostkit::Document& doc = host.document();
  for (const char* name : {"Source", "Own", "OfSource", "Chained"}) doc.addChannel(name);
  std::uniform_real_distribution<float> sample(-1.0f, 1.0f);
  const bool withOffset = random() % 2 == 0;
  const double offset = withOffset ? std::uniform_real_distribution<double>(-2, 2)(random) : 0.0;
  // The scaling divides by 2 * 2, so the factor 4 makes the offset in data units equal to the
  // drawn one: 1.5 goes in as 6 and comes back as 6 / 4 = 1.5.
  doc.setDefaultScaling(1, MakeScaling(offset * 4.0, 2.0, "V", 2.0));
  doc.setDefaultScaling(2, MakeScaling(offset * 4.0, 2.0, "V", 2.0));

  const double intervals[] = {0.001, 0.002, 0.0005};
  struct Stretch {
    double interval;
    std::vector<std::vector<float>> samples;  // per channel
    std::vector<int16_t> blocks;
  };
  std::vector<Stretch> stretches(size_t(std::uniform_int_distribution<int>(1, 4)(random)));
  for (Stretch& st : stretches) {
    st.interval = intervals[random() % 3];
    // Stretches of up to 700 samples in blocks of at most 300 make many windows cross block
    // borders.
    const size_t length = size_t(std::uniform_int_distribution<int>(1, 700)(random));
    st.samples.assign(4, std::vector<float>(length));
    for (auto& channel : st.samples) {
      for (float& v : channel) v = sample(random);
    }
    const int32_t blockLength = std::uniform_int_distribution<int>(1, 300)(random);
    const int16_t firstBlock = doc.addStretch(st.interval, st.samples, blockLength);
    st.blocks = doc.stretchBlocks(firstBlock);
  }
  ASSERT_TRUE(host.showFunction(2, Function::RMS));
  ASSERT_TRUE(host.showFunction(3, Function::RMS));
  ASSERT_TRUE(host.showFunction(4, Function::RMS));
  // The source is chosen before computed data are asked for, since that wish is refused while a
  // channel still reads itself.
  host.applySetting(3, kSetSource, int16_t(1));
  host.applySetting(4, kSetSource, int16_t(3));
  host.applySetting(4, kSetUseComputed, true);

  // The counts hold for the shortest interval, 0.0005 s. The largest exceed the longest stretch,
  // so the cut of the window to the stretch is exercised too.
  const int32_t windows[] = {1, 2, 3, 5, 16, 17, 64, 250, 1000, 5000};
  const int32_t windowSamples = windows[random() % 10];
  const bool blockMode = random() % 2 == 0;
  for (int16_t channel : {2, 3, 4}) {
    // Choice 9 takes the window from the custom seconds.
    host.applySetting(channel, kSetWindowChoice, int16_t(9));
    host.applySetting(channel, kSetCustomSeconds, windowSamples * 0.0005);
    host.applySetting(channel, kSetBlockMode, blockMode);
  }
  SCOPED_TRACE("window " + std::to_string(windowSamples) + " block mode " +
               std::to_string(blockMode) + " offset " + std::to_string(offset));

  for (const Stretch& st : stretches) {
    // Channel 3's computed data as channel 4 reads them.
    std::vector<float> chained;
    // Channel 4 is judged against the floats channel 3 really gives, so the rounding of the first
    // pass is not charged to the second.
    for (int16_t b : st.blocks) {
      const std::vector<float> part = host.computed(3, b);
      chained.insert(chained.end(), part.begin(), part.end());
    }
    ASSERT_EQ(chained.size(), st.samples[0].size());
    // The window is set in seconds, so its sample count differs between stretches: 16 * 0.0005 =
    // 0.008 s is 16, 8 or 4 samples at the three intervals.
    const int32_t n = int32_t(std::lround(windowSamples * 0.0005 / st.interval));
    for (bool trailing : {false, true}) {
      const RMSWindowing w{n, blockMode, trailing, offset};
      // The order is that of channels 2, 3 and 4, as the results are looked up by channel - 2.
      // Channel 4 reads computed data, to which no offset is added.
      const std::vector<double> expected[] = {RMSOracle(st.samples[1], w),
                                              RMSOracle(st.samples[0], w),
                                              RMSOracle(chained, {n, blockMode, trailing, 0.0})};
      for (int16_t channel : {2, 3, 4}) {
        int32_t at = 0;  // stretch position of the block's first sample
        for (int16_t b : st.blocks) {
          const int16_t length = int16_t(doc.blockLength(b));
          // About a third of the requests start late and a third may end early. The end lies
          // between start + 1 and length, so no request is empty: with length 10 and start 7 it is
          // 8, 9 or 10.
          const int16_t start = int16_t(random() % 3 == 0 ? random() % length : 0);
          const int16_t end =
              int16_t(random() % 3 == 0 ? start + 1 + random() % (length - start) : length);
          // Offsets stay within 2 in magnitude, so no RMS here falls below -2 and the fill cannot
          // be mistaken for a result.
          const float fill = -999.0f;
          Handle output = NewHandle(length * 4);
          float* out = reinterpret_cast<float*>(*output);
          std::fill(out, out + length, fill);
          SelectorParams p{};
          p.computeRecorded = {doc.shown(channel)->settings,
                               doc.rawData(channel, b),
                               output,
                               0,
                               b,
                               start,
                               end,
                               trailing};
          host.call(Function::RMS, kSelComputeRecorded, p);
          for (int32_t i = 0; i < length; ++i) {
            if (i < start || i >= end) {
              ASSERT_EQ(out[i], fill) << "channel " << channel << " block " << b << " index " << i;
            } else {
              ASSERT_TRUE(Near(expected[channel - 2][size_t(at + i)], out[i], 1.0))
                  << "channel " << channel << " trailing " << trailing << " block " << b
                  << " index " << i << " request " << start << ".." << end;
            }
          }
          DisposeHandle(output);
          at += length;
        }
      }
    }
  }
  // Breaches of the contract gathered over all requests of the document are reported together,
  // without ending the test at the first.
  for (const std::string& breach : host.breaches()) ADD_FAILURE() << breach;
}

TEST(RMSOracle, EveryRequestAgreesWithTheOracleAtEveryPositionOfItsStretch) {
  // The fixed seed repeats the same sequence of documents, so a failing round can be run again.
  std::mt19937 random(20261218);
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    CheckRandomDocument(random);
    // A fatal assertion in the helper only returns from the helper; without this check the later
    // rounds would still run.
    if (HasFatalFailure()) return;
  }
}

// A running sum that has taken in a NaN or an infinity cannot be mended by subtracting it again,
// so the outputs must recover once the sample has left. The NaN at 100 reaches trailing outputs
// 100 to 119 and centred outputs 91 to 110.
TEST_F(RMSRecorded, ANonFiniteSampleOnlyAffectsTheWindowsThatHoldIt) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  std::vector<float> x(600);
  for (size_t i = 0; i < x.size(); ++i) x[i] = float(std::sin(0.1 * double(i)));
  x[100] = nan;
  x[300] = inf;
  // Neighbouring infinities of opposite sign must give infinity, not NaN, because their squares
  // are both positive.
  x[301] = -inf;
  x[450] = inf;
  const int16_t rms = OneStretch(x, 0.001, 128);  // five blocks
  host().applySetting(rms, kSetWindowChoice, int16_t(9));
  host().applySetting(rms, kSetCustomSeconds, 0.02);  // 20 samples
  Moving(rms, true);
  for (bool trailing : {false, true}) {
    const std::vector<double> expected = RMSOracle(x, {20, false, trailing, 0.0});
    int32_t at = 0;
    for (int16_t b : doc().stretchBlocks(1)) {
      const int16_t length = int16_t(doc().blockLength(b));
      const std::vector<float> out = ComputeRequest(rms, b, 0, length, trailing);
      for (int32_t i = 0; i < length; ++i) {
        ASSERT_TRUE(Near(expected[size_t(at + i)], out[size_t(i)], 1.0))
            << "trailing " << trailing << " position " << at + i;
      }
      at += length;
    }
  }
}

}  // namespace
