// Noise during sampling through Main2 and the host's sampler: both rings, block and moving
// windows, runs that wrap the circular buffers, and the states without a ring.
#include <gtest/gtest.h>

#include <limits>
#include <random>

#include "abi/selectors.h"
#include "abi/settings.h"
#include "hostkit/sampler.h"
#include "noise_host.h"
#include "noise_oracle.h"
#include "toolbox/memory.h"

namespace {

using hostkit::Sampler;

std::vector<float> RandomSamples(std::mt19937& random, size_t count, float offset, float spread) {
  std::uniform_real_distribution<float> uniform(-spread, spread);
  std::vector<float> samples(count);
  for (float& x : samples) x = offset + uniform(random);
  return samples;
}

// Every output agrees with the oracle; the first that does not is reported.
void ExpectOracle(const std::vector<double>& oracle, const std::vector<float>& out, double scale) {
  ASSERT_EQ(out.size(), oracle.size());
  for (size_t t = 0; t < oracle.size(); ++t) {
    ASSERT_TRUE(Close(oracle[t], out[t], scale)) << "sample " << t;
  }
}

class NoiseSampling : public NoiseHostTest {
 protected:
  // Channel 1 is sampled; channel 2 shows Noise of it.
  void SetUpChannels(const NoiseChannelSettings& s) {
    doc().addChannel("Source");
    doc().addChannel("Noise");
    ShowNoise(2, s);
  }
  // Hands the samples of channel 1 to the sampler in runs of at most runLength; answers the
  // outputs of channel 2 for them.
  std::vector<float> Feed(Sampler& sampler, const std::vector<float>& x, size_t runLength) {
    const size_t before = sampler.output(2).size();
    for (size_t at = 0; at < x.size(); at += runLength) {
      const auto end = x.begin() + long(std::min(at + runLength, x.size()));
      sampler.run({{x.begin() + long(at), end}});
    }
    return {sampler.output(2).begin() + long(before), sampler.output(2).end()};
  }
  NoiseSettings& Record() { return RecordOf(2); }
};

TEST_F(NoiseSampling, TwoAlternatingLevelsInBlockModeGiveHalfTheirDistance) {
  SetUpChannels({1, 4, true});
  Sampler sampler(host(), 16);
  sampler.start(kInterval);
  EXPECT_EQ(Feed(sampler, {1, 3, 1, 3, 1, 3, 1, 3, 1, 3}, 10),
            (std::vector<float>{0, 0, 0, 1, 1, 1, 1, 1, 1, 1}));
  sampler.stop();
}

// Runs of random length up to a whole turn of the buffers (newest equal to previous), wrapping
// around their end; raw data and the computed data of a plain channel.
TEST_F(NoiseSampling, RunsThatWrapTheBuffersAgreeWithTheOracle) {
  std::mt19937 random(77);
  SetUpChannels({1, 2, false});
  const int16_t bufferLength = 37;
  for (int32_t n : {2, 3, 7, 16, 50}) {
    for (int mode = 0; mode < 8; ++mode) {
      const bool blockMode = mode & 1;
      const bool power = mode & 2;
      const bool useComputed = mode & 4;
      SCOPED_TRACE("window " + std::to_string(n) + (blockMode ? ", block" : ", moving") +
                   (power ? ", power" : "") + (useComputed ? ", computed" : ""));
      Apply(2, {1, n, blockMode, power, useComputed});
      Sampler sampler(host(), bufferLength);
      sampler.start(kInterval);
      const std::vector<float> x = RandomSamples(random, 600, 4.0f, 3.0f);
      for (size_t at = 0; at < x.size();) {
        const size_t length = std::min(size_t(1 + random() % bufferLength), x.size() - at);
        sampler.run({{x.begin() + long(at), x.begin() + long(at + length)}});
        at += length;
      }
      const std::vector<float>& out = sampler.output(2);
      const std::vector<double> oracle = SamplingOracle(x, n, blockMode, power);
      ASSERT_EQ(out.size(), x.size());
      for (size_t t = 0; t < x.size(); ++t) {
        ASSERT_TRUE(Close(oracle[t], out[t], power ? 10.0 : 3.0)) << "sample " << t;
      }
      sampler.stop();
    }
  }
}

// A small spread on a large level, for many windows' worth of samples: each sample leaves the
// sum of squared deviations with the term it entered with, so the sum does not drift.
TEST_F(NoiseSampling, ALongRunOnALargeLevelDoesNotDrift) {
  std::mt19937 random(8);
  SetUpChannels({1, 16, false});
  Sampler sampler(host(), 1000);
  sampler.start(kInterval);
  const std::vector<float> x = RandomSamples(random, 200000, 1000.0f, 0.01f);
  const std::vector<float> out = Feed(sampler, x, 999);
  sampler.stop();
  const std::vector<float> tail(x.end() - 1000, x.end());
  const std::vector<double> oracle = SamplingOracle(tail, 16, false, false);
  // From two windows into the tail on, the oracle of the tail alone sees whole windows.
  for (size_t t = 32; t < tail.size(); ++t) {
    ASSERT_TRUE(Close(oracle[t], out[x.size() - 1000 + t], 0.0, 1e-3)) << "sample " << t;
  }
}

// Samples that are not finite, alone and close together, in runs of random length: each window
// that holds one, or a mean that does, shows what the arithmetic gives for it, and every window
// after them the value of its finite samples; in block mode too, where the running sum of the
// samples runs across windows.
TEST_F(NoiseSampling, SamplesThatAreNotFiniteOnlyAffectTheWindowsThatHoldThem) {
  std::mt19937 random(12);
  SetUpChannels({1, 8, false});
  const float inf = std::numeric_limits<float>::infinity();
  std::vector<float> x = RandomSamples(random, 900, 2.0f, 1.0f);
  for (auto [at, v] : {std::pair{20, NAN},
                       {150, inf},
                       {300, -inf},
                       {302, inf},
                       {303, NAN},
                       {304, -inf},
                       {600, inf}}) {
    x[size_t(at)] = v;
  }
  for (int32_t n : {8, 50}) {
    for (int mode = 0; mode < 4; ++mode) {
      const bool blockMode = mode & 1;
      const bool power = mode & 2;
      SCOPED_TRACE("window " + std::to_string(n) + (blockMode ? ", block" : ", moving") +
                   (power ? ", power" : ""));
      Apply(2, {1, n, blockMode, power});
      Sampler sampler(host(), 37);
      sampler.start(kInterval);
      for (size_t at = 0; at < x.size();) {
        const size_t length = std::min(size_t(1 + random() % 37), x.size() - at);
        sampler.run({{x.begin() + long(at), x.begin() + long(at + length)}});
        at += length;
      }
      ExpectOracle(SamplingOracle(x, n, blockMode, power), sampler.output(2), power ? 10.0 : 3.0);
      sampler.stop();
    }
  }
}

TEST_F(NoiseSampling, AWindowOver16383SamplesIsCutAtStart) {
  SetUpChannels({1, 20000, false});
  Sampler sampler(host(), 64);
  sampler.start(kInterval);
  EXPECT_EQ(Record().windowSamples, 16383);
  ASSERT_NE(Record().ringBuffer, nullptr);
  ASSERT_NE(Record().meanRing, nullptr);
  EXPECT_EQ(GetHandleSize(Record().ringBuffer), 4 * 16383 + 4);
  EXPECT_EQ(GetHandleSize(Record().meanRing), 4 * 16383 + 4);
  sampler.stop();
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
  } cases[] = {
      {"window of one sample", 1, false, false, false, 0},
      {"host flag 56", 8, false, true, false, 0},
      {"sampling disabled", 8, true, false, true, 0},
      {"no memory for the means", 8, false, false, false, 1},
      {"no memory for the samples, moving", 8, false, false, false, 2},
      {"no memory for the samples, block", 8, true, false, false, 1},
  };
  SetUpChannels({1, 8, false});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Apply(2, {1, c.n, c.blockMode});
    host().knobs().samplingFlag = c.flag;
    Record().samplingDisabled = c.disabled;
    host().knobs().failAllocationAt = c.failAllocation;
    Sampler sampler(host(), 16);
    sampler.start(kInterval);
    host().knobs().failAllocationAt = 0;
    EXPECT_EQ(Record().ringBuffer, nullptr);
    EXPECT_EQ(Feed(sampler, {-2.5f, 3.0f, 7.0f}, 3), (std::vector<float>{0, 0, 0}));
    sampler.stop();
    EXPECT_EQ(Record().meanRing, nullptr);
  }
}

TEST_F(NoiseSampling, BeforeStartAndAfterStopEveryOutputIsZero) {
  SetUpChannels({1, 4, false});
  Sampler sampler(host(), 16);
  sampler.start(kInterval);
  sampler.stop();
  EXPECT_EQ(Feed(sampler, {1, 5, 2}, 3), (std::vector<float>{0, 0, 0}));
  // A channel that has never started gets the call directly.
  ComputeSamplingParams block{};
  std::vector<float> source(16, 4.0f);
  std::vector<float> output(16, -1.0f);
  block.previous = 15;
  block.newest = 2;
  block.bufferLength = 16;
  block.channel = 2;
  block.rawBuffers[0] = source.data();
  block.computedBuffers[1] = output.data();
  host().computeSampling(2, block);
  EXPECT_EQ(std::vector<float>(output.begin(), output.begin() + 4),
            (std::vector<float>{0, 0, 0, -1}));
}

// The contract checks see a ring that outlives the stop event.
TEST_F(NoiseSampling, AStartOrPrepareWhileRingsAreHeldDisposesOfThem) {
  SetUpChannels({1, 6, false});
  for (bool blockMode : {false, true}) {
    Apply(2, {1, 6, blockMode});
    Sampler sampler(host(), 16);
    sampler.start(kInterval);
    host().samplingEvent(2, kSamplingStart);
    const std::vector<float> x = {1, 4, 2, 8, 5, 7, 3, 6};
    const std::vector<double> oracle = SamplingOracle(x, 6, blockMode, false);
    const std::vector<float> out = Feed(sampler, x, 8);
    for (size_t t = 0; t < x.size(); ++t) EXPECT_TRUE(Close(oracle[t], out[t], 1.0)) << t;
    // Rings sized for the window that a prepare replaces are not kept.
    host().applySetting(2, kSetCustomSeconds, 12 * kInterval);
    host().samplingEvent(2, kSamplingPrepare);
    EXPECT_EQ(Record().ringBuffer, nullptr);
    EXPECT_EQ(Record().meanRing, nullptr);
    EXPECT_EQ(Feed(sampler, {5, 9}, 2), (std::vector<float>{0, 0}));
    host().samplingEvent(2, kSamplingStart);
    sampler.stop();
  }
}

// A ring made for block mode keeps block mode when the setting changes during sampling.
TEST_F(NoiseSampling, BlockModeRingsKeepBlockModeWhenTheSettingChanges) {
  SetUpChannels({1, 4, true});
  Sampler sampler(host(), 16);
  sampler.start(kInterval);
  const std::vector<float> x = {1, 3, 1, 3, 2, 6, 2, 6};
  std::vector<float> out = Feed(sampler, {x.begin(), x.begin() + 4}, 4);
  host().applySetting(2, kSetBlockMode, false);
  const std::vector<float> later = Feed(sampler, {x.begin() + 4, x.end()}, 4);
  out.insert(out.end(), later.begin(), later.end());
  const std::vector<double> oracle = SamplingOracle(x, 4, true, false);
  for (size_t t = 0; t < x.size(); ++t) EXPECT_TRUE(Close(oracle[t], out[t], 1.0)) << t;
  sampler.stop();
}

TEST_F(NoiseSampling, ChannelsOutsideTheBufferTablesWriteNothing) {
  SetUpChannels({1, 4, false});
  Sampler sampler(host(), 16);
  sampler.start(kInterval);
  std::vector<std::vector<float>> buffers(kSamplingChannels, std::vector<float>(16, 0.0f));
  ComputeSamplingParams block{};
  block.previous = 15;
  block.newest = 2;
  block.bufferLength = 16;
  for (size_t c = 0; c < buffers.size(); ++c) {
    block.rawBuffers[c] = buffers[c].data();
    block.computedBuffers[c] = buffers[c].data();
  }
  std::fill(buffers[0].begin(), buffers[0].end(), 3.0f);
  struct Case {
    const char* why;
    int16_t channel;
    int16_t source;
  } cases[] = {{"output channel 33", 33, 1}, {"output channel 0", 0, 1}, {"source 40", 2, 40}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Record().sourceChannel = c.source;
    block.channel = c.channel;
    host().computeSampling(2, block);
    for (size_t ch = 1; ch < buffers.size(); ++ch) {
      for (float v : buffers[ch]) ASSERT_EQ(v, 0.0f) << "channel " << ch + 1;
    }
  }
  Record().sourceChannel = 1;
  sampler.stop();
}

}  // namespace
