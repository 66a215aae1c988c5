// RMS during sampling through Main1: the ring, block and moving windows, the circular buffers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "abi/settings.h"
#include "module_host.h"
#include "rms/rms_settings.h"
#include "rms_oracle.h"

namespace {

using hostkit::Function;
using hostkit::MakeScaling;

// A session runs as prepare, start, any number of runs, then stop. Start decides on the window
// length and whether the record holds a ring; the runs push new samples through it, and stop lets
// it go. Settings therefore have to be in place before the start, and the tests look into the
// record between these events to see what it holds.
class RMSSampling : public ModuleHostTest {
 protected:
  // Channel 1 is sampled; channel 2 shows RMS of it with a window of n samples.
  void SetUpChannels(int32_t n, bool blockMode, double interval = 0.001) {
    doc().addChannel("Source");
    doc().addChannel("RMS");
    doc().setSamplingBlock(interval);
    EXPECT_TRUE(host().showFunction(2, Function::RMS));
    host().applySetting(2, kSetSource, int16_t(1));
    // With choice 9 the custom seconds are the window, so n * interval seconds come to n samples:
    // 4 * 0.001 = 0.004 s for a window of four.
    host().applySetting(2, kSetWindowChoice, int16_t(9));
    host().applySetting(2, kSetCustomSeconds, n * interval);
    host().applySetting(2, kSetBlockMode, blockMode);
  }
  void Start() {
    SamplingEvent(2, kSamplingPrepare);
    SamplingEvent(2, kSamplingStart);
  }
  // Sends the samples as one run from source channel 1 and gives back one output for each of them.
  std::vector<float> Run(SamplingBuffers& buffers, const std::vector<float>& samples) {
    return buffers.Run(host(), 2, SettingsOf(2), Function::RMS, 1, samples);
  }
  // Follows the handle anew at each call; the tests ask again after an event instead of holding on
  // to the reference.
  const RMSSettings& Record() { return *reinterpret_cast<RMSSettings*>(*SettingsOf(2)); }
};

TEST_F(RMSSampling, MovingWorkedExample) {
  SetUpChannels(4, false);
  Start();
  SamplingBuffers buffers(64);
  const std::vector<float> out = Run(buffers, {1, 2, 3, 4, 5, 6, 7, 8});
  // These are the trailing moving values of the recorded example. Output 4 is the first after a
  // sample has left: 2, 3, 4 and 5 give the root of 54 / 4, 3.6742.
  const std::vector<double> moving = {1, 1.5811, 2.1602, 2.7386, 3.6742, 4.6368, 5.6125, 6.5955};
  for (size_t i = 0; i < 8; ++i) EXPECT_NEAR(out[i], moving[i], 5e-5) << i;
  SamplingEvent(2, kSamplingStop);
  // The ring lives only as long as the session, and its field must not keep pointing at it
  // afterwards.
  EXPECT_EQ(Record().ringBuffer, nullptr);
}

TEST_F(RMSSampling, BlockModeWorkedExample) {
  SetUpChannels(4, true);
  Start();
  SamplingBuffers buffers(64);
  const std::vector<float> out = Run(buffers, {1, 2, 3, 4, 5, 6, 7, 8});
  // Unlike a recorded trailing request, sampling shows a window at the very sample that completes
  // it, so the eighth output is already the root of (25 + 36 + 49 + 64) / 4 = 43.5, which is
  // 6.5955.
  const std::vector<double> block = {1, 1.5811, 2.1602, 2.7386, 2.7386, 2.7386, 2.7386, 6.5955};
  for (size_t i = 0; i < 8; ++i) EXPECT_NEAR(out[i], block[i], 5e-5) << i;
  SamplingEvent(2, kSamplingStop);
}

// Any one of the three conditions is enough to do without a ring. The cases with a window of 8
// matter most: a working ring would give the root of (6.25 + 9) / 2, about 2.76, as second output
// instead of 3.
TEST_F(RMSSampling, WithoutARingEveryOutputIsTheMagnitudeOfItsSample) {
  struct Case {
    const char* why;
    int32_t n;
    bool flag;
    bool disabled;
  } cases[] = {{"window of one sample", 1, false, false},
               {"host flag 56", 8, true, false},
               {"sampling disabled", 8, false, true}};
  SetUpChannels(1, false);
  SamplingBuffers buffers(16);
  for (const Case& c : cases) {
    // All three conditions are set afresh for each case and before the start, so none carries over
    // from the case before.
    host().applySetting(2, kSetCustomSeconds, c.n * 0.001);
    host().knobs().samplingFlag = c.flag;
    // The field is written straight into the record, without a message to the module.
    reinterpret_cast<RMSSettings*>(*SettingsOf(2))->samplingDisabled = c.disabled;
    Start();
    EXPECT_EQ(Record().ringBuffer, nullptr) << c.why;
    EXPECT_EQ(Run(buffers, {-2.5f, 3.0f, -0.0f}), (std::vector<float>{2.5f, 3.0f, 0.0f})) << c.why;
    SamplingEvent(2, kSamplingStop);
  }
}

TEST_F(RMSSampling, ALongWindowIsCutTo32767AtStart) {
  // 40000 samples of 0.001 s are 40 s, well within the longest window the settings accept, so the
  // cut comes from the start and not from the settings.
  SetUpChannels(40000, false);
  Start();
  EXPECT_EQ(Record().windowSamples, 32767);
  EXPECT_NE(Record().ringBuffer, nullptr);
  SamplingEvent(2, kSamplingStop);
}

TEST_F(RMSSampling, AnOffsetOfMinusOneOnConstantTwoGivesZero) {
  doc().addChannel("Source");
  doc().addChannel("RMS");
  doc().setSamplingBlock(0.001);
  // The scaling is given for the sampling block, which is where a session has to look for its
  // offset.
  doc().setScaling(1, kSamplingBlock, MakeScaling(-1.0, 1.0, "V"));
  ASSERT_TRUE(host().showFunction(2, Function::RMS));
  host().applySetting(2, kSetSource, int16_t(1));
  host().applySetting(2, kSetBlockMode, false);
  Start();
  // The default window of 0.02 s is 20 samples, so 30 samples cover both the filling window and
  // ten steps in which a sample leaves.
  SamplingBuffers buffers(32);
  for (float v : Run(buffers, std::vector<float>(30, 2.0f))) EXPECT_NEAR(v, 0.0f, 1e-6);
  SamplingEvent(2, kSamplingStop);
}

TEST_F(RMSSampling, ASecondStartDisposesOfTheRingItHolds) {
  SetUpChannels(8, false);
  Start();
  // This start finds a ring already in the record, with no stop in between. It has to give that
  // one up before it keeps a new one, or the single stop below would leave one behind.
  SamplingEvent(2, kSamplingStart);
  SamplingEvent(2, kSamplingStop);
}

TEST_F(RMSSampling, ChannelsOutsideTheBufferTablesWriteNothing) {
  SetUpChannels(8, false);
  Start();
  SamplingBuffers buffers(16);
  // Only the channel number is out of range: the record and its ring are those of channel 2 and
  // ready for use. Samples 1 and 2 have a non-zero RMS, so a write to any channel's buffer would
  // show.
  buffers.Run(host(), 40, SettingsOf(2), Function::RMS, 1, {1, 2});
  for (int16_t c = 1; c <= kSamplingChannels; ++c) {
    for (float v : buffers.computed(c)) ASSERT_EQ(v, 0.0f) << "channel " << c;
  }
  SamplingEvent(2, kSamplingStop);
}

TEST_F(RMSSampling, RandomRunsThatWrapTheBuffersAgreeWithTheOracle) {
  std::mt19937 random(7);
  for (bool blockMode : {false, true}) {
    for (int32_t n : {2, 3, 16, 100}) {
      SCOPED_TRACE("window " + std::to_string(n) + (blockMode ? " block" : " moving"));
      doc().addChannel("Source");
      // Each case adds a pair of channels of its own, and the count after adding is the number of
      // the newest one.
      const int16_t source = doc().channelCount();
      doc().addChannel("RMS");
      const int16_t channel = doc().channelCount();
      doc().setSamplingBlock(0.001);
      ASSERT_TRUE(host().showFunction(channel, Function::RMS));
      host().applySetting(channel, kSetSource, source);
      host().applySetting(channel, kSetWindowChoice, int16_t(9));
      host().applySetting(channel, kSetCustomSeconds, n * 0.001);
      host().applySetting(channel, kSetBlockMode, blockMode);
      SamplingEvent(channel, kSamplingPrepare);
      SamplingEvent(channel, kSamplingStart);
      // The length 37 shares no factor with any of the windows, so the buffers and the ring wrap
      // at changing places relative to each other.
      const int16_t bufferLength = 37;
      SamplingBuffers buffers(bufferLength);
      std::vector<float> all;
      std::vector<float> outputs;
      std::uniform_real_distribution<float> sample(-3.0f, 3.0f);
      // Even if every random run had one sample, the six full turns bring the total to 54 + 6 * 37
      // = 276 samples, enough to fill the window of 100 and move on.
      for (int run = 0; run < 60; ++run) {
        // Runs of 1 to a whole turn of the buffers (newest equal to previous).
        const int length = run % 10 == 9
                               ? bufferLength
                               : std::uniform_int_distribution<int>(1, bufferLength)(random);
        std::vector<float> samples(static_cast<size_t>(length));
        for (float& v : samples) v = sample(random);
        const std::vector<float> out =
            buffers.Run(host(), channel, SettingsOf(channel), Function::RMS, source, samples);
        all.insert(all.end(), samples.begin(), samples.end());
        outputs.insert(outputs.end(), out.begin(), out.end());
      }
      // The oracle sees one unbroken sequence, so a trace of where a run ended or a buffer wrapped
      // shows as a difference.
      const std::vector<double> expected = RMSSamplingOracle(all, n, blockMode, 0.0);
      for (size_t i = 0; i < all.size(); ++i) {
        ASSERT_TRUE(Near(expected[i], outputs[i], 3.0)) << "sample " << i;
      }
      SamplingEvent(channel, kSamplingStop);
      if (doc().channelCount() >= 30) return;
    }
  }
}

// The two modes show the NaN at sample 20 at different times. A moving window of 8 shows it at
// outputs 20 to 27. In block mode it belongs to the window of samples 16 to 23, which is shown
// from output 23 until the next window completes at 31.
TEST_F(RMSSampling, ANonFiniteSampleOnlyAffectsTheWindowsThatHoldIt) {
  for (bool blockMode : {false, true}) {
    SCOPED_TRACE(blockMode ? "block" : "moving");
    doc().addChannel("Source");
    const int16_t source = doc().channelCount();
    doc().addChannel("RMS");
    const int16_t channel = doc().channelCount();
    doc().setSamplingBlock(0.001);
    ASSERT_TRUE(host().showFunction(channel, Function::RMS));
    host().applySetting(channel, kSetSource, source);
    host().applySetting(channel, kSetWindowChoice, int16_t(9));
    host().applySetting(channel, kSetCustomSeconds, 0.008);  // 8 samples
    host().applySetting(channel, kSetBlockMode, blockMode);
    SamplingEvent(channel, kSamplingPrepare);
    SamplingEvent(channel, kSamplingStart);
    std::vector<float> x(200);
    for (size_t i = 0; i < x.size(); ++i) x[i] = float(std::cos(0.3 * double(i)));
    x[20] = std::numeric_limits<float>::quiet_NaN();
    x[90] = std::numeric_limits<float>::infinity();
    x[91] = -std::numeric_limits<float>::infinity();
    // Runs of 50 in buffers of 64 wrap for the first time during the second run.
    SamplingBuffers buffers(64);
    std::vector<float> outputs;
    for (size_t at = 0; at < x.size(); at += 50) {
      const std::vector<float> run(x.begin() + long(at), x.begin() + long(at + 50));
      const std::vector<float> out =
          buffers.Run(host(), channel, SettingsOf(channel), Function::RMS, source, run);
      outputs.insert(outputs.end(), out.begin(), out.end());
    }
    const std::vector<double> expected = RMSSamplingOracle(x, 8, blockMode, 0.0);
    for (size_t i = 0; i < x.size(); ++i) {
      ASSERT_TRUE(Near(expected[i], outputs[i], 1.0)) << "sample " << i;
    }
    SamplingEvent(channel, kSamplingStop);
  }
}

}  // namespace
