// Noise during sampling through Main2: both rings, block and moving windows, the circular
// buffers, and the states without a ring.
#include <gtest/gtest.h>

#include <random>

#include "abi/selectors.h"
#include "framework/setting_codes.h"
#include "noise_host.h"
#include "noise_oracle.h"
#include "toolbox/memory.h"

namespace {

class NoiseSampling : public NoiseHostTest {
 protected:
  // Channel 1 is sampled; channel 2 shows Noise of it.
  void SetUpChannels(const NoiseChannelSettings& s) {
    doc().addChannel("Source");
    doc().addChannel("Noise");
    doc().setSamplingBlock(kInterval);
    ShowNoise(2, s);
  }
  void Start() {
    SamplingEvent(2, kSamplingPrepare);
    SamplingEvent(2, kSamplingStart);
  }
  std::vector<float> Feed(SamplingRun& run, const std::vector<float>& samples) {
    return run.Feed(host(), 2, 1, samples);
  }
  NoiseSettings& Record() { return RecordOf(2); }
};

std::vector<float> RandomSamples(std::mt19937& random, size_t count, float offset, float spread) {
  std::uniform_real_distribution<float> uniform(-spread, spread);
  std::vector<float> samples(count);
  for (float& x : samples) x = offset + uniform(random);
  return samples;
}

TEST_F(NoiseSampling, TwoAlternatingLevelsInBlockModeGiveHalfTheirDistance) {
  SetUpChannels({1, 4, true});
  Start();
  SamplingRun run(16);
  EXPECT_EQ(Feed(run, {1, 3, 1, 3, 1, 3, 1, 3, 1, 3}),
            (std::vector<float>{0, 0, 0, 1, 1, 1, 1, 1, 1, 1}));
  SamplingEvent(2, kSamplingStop);
}

// Runs of every length from one sample to a whole turn of the buffers (newest equal to
// previous), wrapping around their end.
TEST_F(NoiseSampling, RunsThatWrapTheBuffersAgreeWithTheOracle) {
  std::mt19937 random(77);
  SetUpChannels({1, 2, false});
  const int16_t bufferLength = 37;
  for (int32_t n : {2, 3, 7, 16, 50}) {
    for (int mode = 0; mode < 4; ++mode) {
      const bool blockMode = mode & 1;
      const bool power = mode & 2;
      SCOPED_TRACE("window " + std::to_string(n) + (blockMode ? ", block" : ", moving") +
                   (power ? ", power" : ""));
      Apply(2, {1, n, blockMode, power});
      Start();
      SamplingRun run(bufferLength);
      const std::vector<float> x = RandomSamples(random, 600, 4.0f, 3.0f);
      std::vector<float> out;
      for (size_t at = 0; at < x.size();) {
        const size_t length = std::min(size_t(1 + random() % bufferLength), x.size() - at);
        const std::vector<float> run_x(x.begin() + long(at), x.begin() + long(at + length));
        const std::vector<float> got = Feed(run, run_x);
        out.insert(out.end(), got.begin(), got.end());
        at += length;
      }
      const std::vector<double> oracle = SamplingOracle(x, n, blockMode, power);
      for (size_t t = 0; t < x.size(); ++t) {
        ASSERT_TRUE(Close(oracle[t], out[t], power ? 10.0 : 3.0)) << "sample " << t;
      }
      SamplingEvent(2, kSamplingStop);
    }
  }
}

// A small spread on a large level, for many windows' worth of samples: each sample leaves the
// sum of squared deviations with the term it entered with, so the sum does not drift.
TEST_F(NoiseSampling, ALongRunOnALargeLevelDoesNotDrift) {
  std::mt19937 random(8);
  SetUpChannels({1, 16, false});
  Start();
  SamplingRun run(1000);
  const std::vector<float> x = RandomSamples(random, 200000, 1000.0f, 0.01f);
  std::vector<float> out;
  for (size_t at = 0; at < x.size(); at += 999) {
    const size_t end = std::min(at + 999, x.size());
    const std::vector<float> got = Feed(run, {x.begin() + long(at), x.begin() + long(end)});
    out.insert(out.end(), got.begin(), got.end());
  }
  const std::vector<float> tail(x.end() - 1000, x.end());
  const std::vector<double> oracle = SamplingOracle(tail, 16, false, false);
  // From two windows into the tail on, the oracle of the tail alone sees whole windows.
  for (size_t t = 32; t < tail.size(); ++t) {
    ASSERT_TRUE(Close(oracle[t], out[x.size() - 1000 + t], 0.0, 1e-3)) << "sample " << t;
  }
  SamplingEvent(2, kSamplingStop);
}

TEST_F(NoiseSampling, AWindowOver16383SamplesIsCutAtStart) {
  SetUpChannels({1, 20000, false});
  Start();
  EXPECT_EQ(Record().windowSamples, 16383);
  ASSERT_NE(Record().ringBuffer, nullptr);
  ASSERT_NE(Record().meanRing, nullptr);
  EXPECT_EQ(GetHandleSize(Record().ringBuffer), 4 * 16383 + 4);
  EXPECT_EQ(GetHandleSize(Record().meanRing), 4 * 16383 + 4);
  SamplingEvent(2, kSamplingStop);
  EXPECT_EQ(Record().ringBuffer, nullptr);
  EXPECT_EQ(Record().meanRing, nullptr);
}

TEST_F(NoiseSampling, WithoutASampleRingEveryOutputIsZero) {
  struct Case {
    const char* why;
    int32_t n;
    bool blockMode;
    bool flag;
    bool disabled;
    int failAllocation;
    bool started;
  } cases[] = {
      {"window of one sample", 1, false, false, false, 0, true},
      {"host flag 56", 8, false, true, false, 0, true},
      {"sampling disabled", 8, true, false, true, 0, true},
      {"no memory for the means", 8, false, false, false, 1, true},
      {"no memory for the samples, moving", 8, false, false, false, 2, true},
      {"no memory for the samples, block", 8, true, false, false, 1, true},
      {"never started", 8, false, false, false, 0, false},
  };
  SetUpChannels({1, 8, false});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Apply(2, {1, c.n, c.blockMode});
    host().knobs().samplingFlag = c.flag;
    Record().samplingDisabled = c.disabled;
    host().knobs().failAllocationAt = c.failAllocation;
    if (c.started) Start();
    host().knobs().failAllocationAt = 0;
    EXPECT_EQ(Record().ringBuffer, nullptr);
    SamplingRun run(16);
    EXPECT_EQ(Feed(run, {-2.5f, 3.0f, 7.0f}), (std::vector<float>{0, 0, 0}));
    SamplingEvent(2, kSamplingStop);
    EXPECT_EQ(Record().meanRing, nullptr);
  }
}

TEST_F(NoiseSampling, AfterStopEveryOutputIsZero) {
  SetUpChannels({1, 4, false});
  Start();
  SamplingRun run(16);
  Feed(run, {1, 5, 2, 8});
  SamplingEvent(2, kSamplingStop);
  EXPECT_EQ(Feed(run, {3, 9, 4}), (std::vector<float>{0, 0, 0}));
}

// The contract checks see a ring that outlives the stop event.
TEST_F(NoiseSampling, AStartOrPrepareWhileRingsAreHeldDisposesOfThem) {
  for (bool blockMode : {false, true}) {
    SetUpChannels({1, 6, blockMode});
    Start();
    SamplingEvent(2, kSamplingStart);
    SamplingRun run(16);
    const std::vector<float> x = {1, 4, 2, 8, 5, 7, 3, 6};
    const std::vector<double> oracle = SamplingOracle(x, 6, blockMode, false);
    const std::vector<float> out = Feed(run, x);
    for (size_t t = 0; t < x.size(); ++t) EXPECT_TRUE(Close(oracle[t], out[t], 1.0)) << t;
    // Rings sized for the window a prepare replaces are not kept.
    host().applySetting(2, kSetCustomSeconds, 12 * kInterval);
    SamplingEvent(2, kSamplingPrepare);
    EXPECT_EQ(Record().ringBuffer, nullptr);
    EXPECT_EQ(Record().meanRing, nullptr);
    EXPECT_EQ(Feed(run, {5, 9}), (std::vector<float>{0, 0}));
    SamplingEvent(2, kSamplingStart);
    SamplingEvent(2, kSamplingStop);
  }
}

// A ring made for block mode keeps block mode when the setting changes during sampling.
TEST_F(NoiseSampling, BlockModeRingsKeepBlockModeWhenTheSettingChanges) {
  SetUpChannels({1, 4, true});
  Start();
  SamplingRun run(16);
  const std::vector<float> x = {1, 3, 1, 3, 2, 6, 2, 6};
  std::vector<float> out = Feed(run, {x.begin(), x.begin() + 4});
  host().applySetting(2, kSetBlockMode, false);
  const std::vector<float> later = Feed(run, {x.begin() + 4, x.end()});
  out.insert(out.end(), later.begin(), later.end());
  const std::vector<double> oracle = SamplingOracle(x, 4, true, false);
  for (size_t t = 0; t < x.size(); ++t) EXPECT_TRUE(Close(oracle[t], out[t], 1.0)) << t;
  SamplingEvent(2, kSamplingStop);
}

TEST_F(NoiseSampling, ChannelsOutsideTheBufferTablesWriteNothing) {
  SetUpChannels({1, 4, false});
  Start();
  SamplingRun run(16);
  run.Feed(host(), 2, 1, {1, 2, 3}, 33);
  Record().sourceChannel = 40;
  run.Feed(host(), 2, 1, {4, 5, 6});
  for (int16_t c = 1; c <= kSamplingChannels; ++c) {
    for (float v : run.computed(c)) ASSERT_EQ(v, 0.0f) << "channel " << c;
  }
  Record().sourceChannel = 1;
  SamplingEvent(2, kSamplingStop);
}

}  // namespace
