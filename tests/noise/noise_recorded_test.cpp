// Noise over recorded data through Main2, against the definitions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "abi/records.h"
#include "abi/settings.h"
#include "noise_host.h"
#include "noise_oracle.h"

namespace {

using hostkit::BusyEvent;

std::vector<float> RandomSamples(std::mt19937& random, size_t count, float offset, float spread) {
  std::uniform_real_distribution<float> uniform(-spread, spread);
  std::vector<float> samples(count);
  for (float& x : samples) x = offset + uniform(random);
  return samples;
}

// Positions start..end - 1 of a block agree with the oracle of its stretch, where the block
// begins at blockStart; every other position keeps the fill.
void ExpectRequest(const std::vector<float>& out, const std::vector<double>& oracle,
                   int32_t blockStart, int32_t start, int32_t end, double scale) {
  for (int32_t p = 0; p < int32_t(out.size()); ++p) {
    if (p < start || p >= end) {
      ASSERT_EQ(out[size_t(p)], kFill) << "position " << p << " was not asked for";
    } else {
      ASSERT_TRUE(Close(oracle[size_t(blockStart + p)], out[size_t(p)], scale)) << "position " << p;
    }
  }
}

class NoiseRecorded : public NoiseHostTest {
 protected:
  // Channel 1 is a raw source; channel 2 shows Noise and has raw data of its own; channel 3
  // shows Noise of channel 1, so that its output can be a computed source.
  void SetUpChannels() {
    doc().addChannel("Source");
    doc().addChannel("Noise");
    doc().addChannel("Chain");
    ShowNoise(2, {1, 8, false});
    ShowNoise(3, {1, 5, false});
  }

  // A stretch of `length` samples in blocks of `blockLength` for channels 1 and 2; answers its
  // blocks.
  std::vector<int16_t> AddStretch(std::mt19937& random, int32_t length, int32_t blockLength,
                                  double interval = kInterval) {
    const float offset = std::uniform_real_distribution<float>(-20.0f, 20.0f)(random);
    const int16_t first = doc().addStretch(interval,
                                           {RandomSamples(random, size_t(length), offset, 10.0f),
                                            RandomSamples(random, size_t(length), -offset, 5.0f)},
                                           blockLength);
    return doc().stretchBlocks(first);
  }

  std::vector<double> Oracle(int16_t source, bool computed, const std::vector<int16_t>& blocks,
                             const OracleForm& form) {
    std::vector<float> x;
    if (computed) {
      x = Computed(source, blocks);
    } else {
      for (int16_t block : blocks) {
        const Handle data = doc().rawData(source, block);
        const float* samples = reinterpret_cast<const float*>(*data);
        x.insert(x.end(), samples, samples + doc().blockLength(block));
      }
    }
    return RecordedOracle(x, form);
  }

  int32_t StartOf(const std::vector<int16_t>& blocks, int16_t block) {
    return doc().blockStart(block) - doc().blockStart(blocks.front());
  }
};

TEST_F(NoiseRecorded, WorkedExamples) {
  SetUpChannels();
  const std::vector<int16_t> blocks = {doc().addStretch(kInterval, {{1, 2, 3, 4, 5, 6, 7, 8}})};
  struct Case {
    bool blockMode;
    bool alignTrailing;
    std::vector<double> expected;
  } cases[] = {
      {true, false, {1.1180, 1.1180, 1.1180, 1.1180, 1.1180, 1.1180, 1.1180, 1.1180}},
      {true, true, {0, 0, 0, 0, 1.1180, 1.1180, 1.1180, 1.1180}},
      {false, false, {0.7906, 0.7071, 0.6614, 0.5, 0.5, 0.4330, 0.4330, 0.4082}},
      {false, true, {1, 0.7906, 0.7071, 0.6614, 0.5, 0.5, 0.4330, 0.4330}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.blockMode ? "block" : "moving") +
                 (c.alignTrailing ? ", trailing" : ", centred"));
    Apply(2, {1, 4, c.blockMode});
    const std::vector<float> out = Request(2, blocks[0], 0, 8, c.alignTrailing);
    for (size_t p = 0; p < 8; ++p) EXPECT_NEAR(out[p], c.expected[p], 5e-5) << "position " << p;
    const OracleForm form{4, c.blockMode, c.alignTrailing, false};
    ExpectRequest(out, Oracle(1, false, blocks, form), 0, 0, 8, 1.0);
  }
}

// Random documents: stretches of several blocks, short blocks, windows longer than a stretch,
// both modes and alignments, both output kinds, the own channel, another channel's raw data,
// and computed data of a plain channel and of a function channel; requests that start and end
// inside a block, and every whole block of each stretch.
TEST_F(NoiseRecorded, RandomDocumentsAgreeWithTheOracle) {
  SetUpChannels();
  std::mt19937 random(20240517);
  std::vector<std::vector<int16_t>> stretches;
  for (auto [length, blockLength] :
       {std::pair{1, 1}, {7, 2}, {60, 1}, {90, 16}, {200, 64}, {333, 100}, {500, 7}}) {
    stretches.push_back(AddStretch(random, length, blockLength));
  }
  struct Source {
    const char* name;
    int16_t channel;
    bool useComputed;
  } sources[] = {{"own raw", 2, false},
                 {"other raw", 1, false},
                 {"plain computed", 1, true},
                 {"function computed", 3, true}};
  const int32_t windows[] = {0, 1, 2, 3, 4, 5, 8, 13, 31, 64, 99, 250, 600};
  for (const Source& source : sources) {
    for (int mode = 0; mode < 8; ++mode) {
      const bool blockMode = mode & 1;
      const bool alignTrailing = mode & 2;
      const bool power = mode & 4;
      const int32_t n = windows[random() % std::size(windows)];
      SCOPED_TRACE(std::string(source.name) + (blockMode ? ", block" : ", moving") +
                   (alignTrailing ? ", trailing" : ", centred") + (power ? ", power" : "") +
                   ", window " + std::to_string(n));
      Apply(2, {source.channel, n, blockMode, power, source.useComputed});
      const OracleForm form{n, blockMode, alignTrailing, power};
      const double scale = power ? 100.0 : 10.0;
      for (const std::vector<int16_t>& blocks : stretches) {
        const std::vector<double> oracle = Oracle(source.channel, source.useComputed, blocks, form);
        for (int16_t block : blocks) {
          const int32_t length = doc().blockLength(block);
          ExpectRequest(Request(2, block, 0, length, alignTrailing), oracle, StartOf(blocks, block),
                        0, length, scale);
          const int32_t start = int32_t(random() % uint32_t(length));
          const int32_t end = start + 1 + int32_t(random() % uint32_t(length - start));
          ExpectRequest(Request(2, block, start, end, alignTrailing), oracle,
                        StartOf(blocks, block), start, end, scale);
        }
      }
    }
  }
}

// Every block of a stretch, computed on its own, shows at each position what the whole
// stretch shows there, whatever block the windows and their means reach into.
TEST_F(NoiseRecorded, AStretchComputedBlockByBlockIsTheStretchsOracle) {
  SetUpChannels();
  std::mt19937 random(11);
  const std::vector<int16_t> blocks = AddStretch(random, 230, 20);
  for (int32_t n : {6, 7, 45, 46, 229, 230}) {
    for (int mode = 0; mode < 4; ++mode) {
      const bool blockMode = mode & 1;
      const bool alignTrailing = mode & 2;
      SCOPED_TRACE("window " + std::to_string(n) + (blockMode ? ", block" : ", moving") +
                   (alignTrailing ? ", trailing" : ", centred"));
      Apply(2, {1, n, blockMode});
      const std::vector<double> oracle =
          Oracle(1, false, blocks, {n, blockMode, alignTrailing, false});
      for (int16_t block : blocks) {
        const int32_t length = doc().blockLength(block);
        ExpectRequest(Request(2, block, 0, length, alignTrailing), oracle, StartOf(blocks, block),
                      0, length, 10.0);
      }
    }
  }
}

TEST_F(NoiseRecorded, PowerIsTheSquareOfTheStandardDeviationOver0_9765625) {
  SetUpChannels();
  std::mt19937 random(3);
  const std::vector<int16_t> blocks = AddStretch(random, 300, 100);
  for (bool blockMode : {false, true}) {
    for (bool alignTrailing : {false, true}) {
      Apply(2, {1, 17, blockMode, false});
      const std::vector<float> deviation = Request(2, blocks[1], 0, 100, alignTrailing);
      Apply(2, {1, 17, blockMode, true});
      const std::vector<float> power = Request(2, blocks[1], 0, 100, alignTrailing);
      for (size_t p = 0; p < 100; ++p) {
        const double squared = double(deviation[p]) * deviation[p] / 0.9765625;
        ASSERT_TRUE(Close(squared, power[p], 1.0)) << "position " << p;
      }
    }
  }
}

// Loud samples in the first output window, quiet ones after them: each sample leaves the sum
// with the very term it entered with, so the quiet outputs keep their precision.
TEST_F(NoiseRecorded, QuietOutputsAfterALoudStartKeepTheirPrecision) {
  SetUpChannels();
  std::mt19937 random(5);
  std::vector<float> x = RandomSamples(random, 12, 0.0f, 1000.0f);
  const std::vector<float> quiet = RandomSamples(random, 400, 0.0f, 0.001f);
  x.insert(x.end(), quiet.begin(), quiet.end());
  const std::vector<int16_t> blocks = {doc().addStretch(kInterval, {x})};
  for (bool alignTrailing : {false, true}) {
    Apply(2, {1, 12, false});
    const std::vector<float> out = Request(2, blocks[0], 0, 412, alignTrailing);
    const std::vector<double> oracle = RecordedOracle(x, {12, false, alignTrailing, false});
    for (size_t p = 30; p < 412; ++p) {
      ASSERT_TRUE(Close(oracle[p], out[p], 0.0, 1e-3)) << "position " << p;
    }
  }
}

// 3600 s at a nanosecond per sample is a window beyond 32 bits: it saturates, and is then cut
// to the stretch like any window longer than it.
TEST_F(NoiseRecorded, AWindowBeyond32BitsIsCutToTheStretch) {
  SetUpChannels();
  std::mt19937 random(2);
  const std::vector<int16_t> blocks = AddStretch(random, 150, 50, 1e-9);
  for (int mode = 0; mode < 4; ++mode) {
    const bool blockMode = mode & 1;
    const bool alignTrailing = mode & 2;
    Apply(2, {1, 3600000, blockMode});
    EXPECT_EQ(RecordOf(2).windowSeconds, 3600.0);
    const std::vector<double> oracle =
        Oracle(1, false, blocks, {150, blockMode, alignTrailing, false});
    for (int16_t block : blocks) {
      ExpectRequest(Request(2, block, 0, 50, alignTrailing), oracle, StartOf(blocks, block), 0, 50,
                    10.0);
    }
  }
}

TEST_F(NoiseRecorded, AWindowUnderTwoSamplesGivesZerosWithoutBusyStateOrFetch) {
  SetUpChannels();
  std::mt19937 random(1);
  const std::vector<int16_t> blocks = AddStretch(random, 300, 100);
  int busyEvents = 0;
  host().knobs().progress = [&](BusyEvent, int32_t) { ++busyEvents; };
  for (int32_t n : {0, 1}) {
    for (bool blockMode : {false, true}) {
      Apply(2, {1, n, blockMode});
      const std::vector<float> out = Request(2, blocks[1], 10, 90, false);
      for (int32_t p = 0; p < 100; ++p) EXPECT_EQ(out[size_t(p)], p >= 10 && p < 90 ? 0.0f : kFill);
    }
  }
  EXPECT_EQ(busyEvents, 0);
}

TEST_F(NoiseRecorded, ARequestThatEndsWhereItStartsWritesNothing) {
  SetUpChannels();
  std::mt19937 random(1);
  const std::vector<int16_t> blocks = AddStretch(random, 100, 100);
  for (bool blockMode : {false, true}) {
    Apply(2, {1, 8, blockMode});
    for (auto [start, end] : {std::pair{40, 40}, {50, 20}}) {
      for (float v : Request(2, blocks[0], start, end, false)) ASSERT_EQ(v, kFill);
    }
  }
}

TEST_F(NoiseRecorded, TheBusyCursorShowsForMoreThan100Outputs) {
  SetUpChannels();
  std::mt19937 random(1);
  const std::vector<int16_t> blocks = AddStretch(random, 900, 300);
  std::vector<std::pair<BusyEvent, int32_t>> events;
  host().knobs().progress = [&](BusyEvent e, int32_t v) { events.push_back({e, v}); };
  struct Case {
    bool blockMode;
    int32_t start, end;
    bool shown;
  } cases[] = {{false, 0, 100, false},
               {false, 0, 101, true},
               {false, 150, 300, true},
               {true, 0, 100, false},
               {true, 0, 300, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.end - c.start) + " outputs" + (c.blockMode ? ", block" : ""));
    Apply(2, {1, 40, c.blockMode});
    events.clear();
    Request(2, blocks[1], c.start, c.end, false);
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events.front().first, BusyEvent::Begin);
    EXPECT_EQ(events.back().first, BusyEvent::End);
    const auto shows =
        std::count(events.begin(), events.end(), std::pair{BusyEvent::ShowCursor, 4});
    const auto spins =
        std::count(events.begin(), events.end(), std::pair{BusyEvent::SpinCursor, 15});
    EXPECT_EQ(shows, c.shown ? 1 : 0);
    EXPECT_EQ(spins > 0, c.shown);
    EXPECT_EQ(shows + spins + 2, int(events.size()));
  }
}

TEST_F(NoiseRecorded, WithoutMemoryForTheRingEveryOutputIsTheFillValue) {
  SetUpChannels();
  std::mt19937 random(1);
  const std::vector<int16_t> blocks = AddStretch(random, 300, 100);
  Apply(2, {1, 9, false});
  host().knobs().failAllocationAt = 1;
  const std::vector<float> out = Request(2, blocks[1], 5, 95, true);
  for (int32_t p = 0; p < 100; ++p) {
    EXPECT_EQ(out[size_t(p)], p >= 5 && p < 95 ? -0.999969482421875f : kFill) << p;
  }
}

// The abort check runs after the outputs at multiples of 128; the output there is written and
// the later ones keep their contents.
TEST_F(NoiseRecorded, AnAbortEndsTheMovingWindowAtAMultipleOf128) {
  SetUpChannels();
  std::mt19937 random(1);
  const std::vector<int16_t> blocks = AddStretch(random, 3000, 1000);
  Apply(2, {1, 21, false});
  const std::vector<double> oracle = Oracle(1, false, blocks, {21, false, false, false});
  for (auto [poll, last] : {std::pair{1, 128}, {2, 256}, {7, 896}}) {
    host().knobs().abortAtPoll = poll;
    const std::vector<float> out = Request(2, blocks[1], 3, 1000, false);
    host().knobs().abortAtPoll = 0;
    ExpectRequest(out, oracle, 1000, 3, last + 1, 10.0);
  }
}

// Samples that are not finite, alone and close together, in a stretch of several blocks: each
// window that holds one, or a mean that does, shows what the arithmetic gives for it, and every
// window after them the value of its finite samples, in whole blocks and in requests that start
// inside one (where the means are prepared across them).
TEST_F(NoiseRecorded, SamplesThatAreNotFiniteOnlyAffectTheWindowsThatHoldThem) {
  SetUpChannels();
  std::mt19937 random(31);
  const float inf = std::numeric_limits<float>::infinity();
  std::vector<float> x = RandomSamples(random, 1500, 3.0f, 2.0f);
  for (auto [at, v] : {std::pair{40, NAN},
                       {400, inf},
                       {700, -inf},
                       {703, inf},
                       {704, NAN},
                       {705, inf},
                       {1100, -inf},
                       {1499, NAN}}) {
    x[size_t(at)] = v;
  }
  const int16_t first =
      doc().addStretch(kInterval, {x, RandomSamples(random, x.size(), 0.0f, 1.0f)}, 100);
  const std::vector<int16_t> blocks = doc().stretchBlocks(first);
  for (int32_t n : {6, 25, 150}) {
    for (int mode = 0; mode < 8; ++mode) {
      const bool blockMode = mode & 1;
      const bool alignTrailing = mode & 2;
      const bool power = mode & 4;
      SCOPED_TRACE("window " + std::to_string(n) + (blockMode ? ", block" : ", moving") +
                   (alignTrailing ? ", trailing" : ", centred") + (power ? ", power" : ""));
      Apply(2, {1, n, blockMode, power});
      const std::vector<double> oracle = RecordedOracle(x, {n, blockMode, alignTrailing, power});
      for (int16_t block : blocks) {
        const int32_t length = doc().blockLength(block);
        ExpectRequest(Request(2, block, 0, length, alignTrailing), oracle, StartOf(blocks, block),
                      0, length, 10.0);
        const int32_t start = int32_t(random() % uint32_t(length));
        ExpectRequest(Request(2, block, start, length, alignTrailing), oracle,
                      StartOf(blocks, block), start, length, 10.0);
      }
    }
  }
}

// A block of the computed source without data: block mode shows 0 for the windows inside it
// and computes the others; the moving window writes every output whose windows and means do
// not reach the block and stops at the first that does, and a request whose means must be
// prepared from that block writes nothing.
TEST_F(NoiseRecorded, ASourceBlockWithoutDataIsLeftOutOfEveryWindow) {
  SetUpChannels();
  std::mt19937 random(9);
  const std::vector<int16_t> blocks = AddStretch(random, 100, 20);
  // Channel 3 is computed for every block but the third, which then answers no data; the
  // oracle sees not-a-number there, which spreads to every value that depends on it.
  std::vector<float> chain;
  for (size_t k = 0; k < blocks.size(); ++k) {
    const std::vector<float> samples =
        k == 2 ? std::vector<float>(20, NAN) : host().computed(3, blocks[k]);
    chain.insert(chain.end(), samples.begin(), samples.end());
  }
  for (int mode = 0; mode < 4; ++mode) {
    const bool blockMode = mode & 1;
    const bool alignTrailing = mode & 2;
    SCOPED_TRACE(std::string(blockMode ? "block" : "moving") +
                 (alignTrailing ? ", trailing" : ", centred"));
    Apply(2, {3, 10, blockMode, false, true});
    const std::vector<double> oracle = RecordedOracle(chain, {10, blockMode, alignTrailing, false});
    for (size_t k = 0; k < blocks.size(); ++k) {
      const std::vector<float> out = Request(2, blocks[k], 0, 20, alignTrailing);
      bool stopped = false;
      for (size_t p = 0; p < 20; ++p) {
        const double expected = oracle[20 * k + p];
        stopped = stopped || std::isnan(expected);
        if (blockMode && std::isnan(expected)) {
          ASSERT_EQ(out[p], 0.0f) << "block " << k << ", position " << p;
        } else if (stopped && !blockMode) {
          ASSERT_EQ(out[p], kFill) << "block " << k << ", position " << p;
        } else {
          ASSERT_TRUE(Close(expected, out[p], 10.0)) << "block " << k << ", position " << p;
        }
      }
    }
  }
}

}  // namespace
