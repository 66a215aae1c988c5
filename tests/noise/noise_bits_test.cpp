// Every output bit of long seeded runs through Main2, folded into one digest per kind of run
// and held against the digest the module gave when these runs were recorded. A change to the
// arithmetic that moves any output by its last place, or writes a position it did not write,
// changes the digest. The runs hold NaN and infinities, alone and in bursts, a block whose data
// cannot be had, requests that start inside a block, and windows from 2 to 10000 samples.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "hostkit/sampler.h"
#include "noise_host.h"

namespace {

// FNV-1a over the bits of each float. Every NaN counts as one value: which NaN an operation
// on two of them gives (its sign and payload) is the compiler's choice of operand order, and
// differs between builds.
class Digest {
 public:
  void Add(float v) {
    const uint32_t bits = std::isnan(v) ? 0x7FC00000u : std::bit_cast<uint32_t>(v);
    for (int k = 0; k < 4; ++k) {
      value_ ^= (bits >> (8 * k)) & 0xFFu;
      value_ *= 0x100000001B3ull;
    }
  }
  void Add(const std::vector<float>& values) {
    for (float v : values) Add(v);
  }
  uint64_t value() const { return value_; }

 private:
  uint64_t value_ = 0xCBF29CE484222325ull;
};

// Random samples on a random level, with NaN and infinities at `specials` random positions:
// most alone, some in bursts that hold every kind.
std::vector<float> NoisySamples(std::mt19937& random, size_t count, size_t specials) {
  std::uniform_real_distribution<float> uniform(-4.0f, 4.0f);
  const float level = 50.0f * uniform(random);
  std::vector<float> x(count);
  for (float& v : x) v = level + uniform(random);
  const float kinds[] = {std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity()};
  for (size_t k = 0; k < specials; ++k) {
    size_t at = random() % count;
    const size_t burst = random() % 4 == 0 ? 1 + random() % 6 : 1;
    for (size_t m = 0; m < burst && at < count; ++m, ++at) x[at] = kinds[random() % 3];
  }
  return x;
}

class NoiseBits : public NoiseHostTest {};

TEST_F(NoiseBits, RecordedOutputsKeepEveryBit) {
  std::mt19937 random(5150);
  doc().addChannel("Source");
  doc().addChannel("Noise");
  ShowNoise(2, {1, 4, false});
  std::vector<std::vector<int16_t>> stretches;
  struct Stretch {
    size_t length;
    int32_t blockLength;
    size_t specials;
  } const kinds[] = {{30, 7, 2}, {5000, 1000, 6}, {70000, 32767, 40}, {100000, 32767, 0}};
  for (const Stretch& s : kinds) {
    const int16_t first = doc().addStretch(
        kInterval, {NoisySamples(random, s.length, s.specials), {}}, s.blockLength);
    stretches.push_back(doc().stretchBlocks(first));
  }
  Digest digest;
  for (int32_t n : {2, 3, 4, 5, 7, 16, 100, 1001, 10000}) {
    for (int mode = 0; mode < 8; ++mode) {
      const bool blockMode = mode & 1;
      const bool alignTrailing = mode & 2;
      const bool power = mode & 4;
      Apply(2, {1, n, blockMode, power});
      for (const std::vector<int16_t>& blocks : stretches) {
        for (int16_t block : blocks) {
          const int32_t length = doc().blockLength(block);
          digest.Add(Request(2, block, 0, length, alignTrailing));
          const int32_t start = int32_t(random() % uint32_t(length));
          digest.Add(Request(2, block, start, length, alignTrailing));
        }
        // A block of the stretch whose data cannot be had, met by the second fetch.
        host().knobs().failFetchAt = 2;
        digest.Add(Request(2, blocks.back(), 0, doc().blockLength(blocks.back()), alignTrailing));
        host().knobs().failFetchAt = 0;
      }
    }
  }
  EXPECT_EQ(digest.value(), 15819421144358921389ull);
}

TEST_F(NoiseBits, SamplingOutputsKeepEveryBit) {
  std::mt19937 random(6160);
  doc().addChannel("Source");
  doc().addChannel("Noise");
  ShowNoise(2, {1, 4, false});
  std::vector<float> x = NoisySamples(random, 60000, 30);
  const std::vector<float> clean = NoisySamples(random, 60000, 0);
  x.insert(x.end(), clean.begin(), clean.end());
  Digest digest;
  for (int32_t n : {2, 3, 4, 16, 100, 1001, 16383}) {
    for (int mode = 0; mode < 4; ++mode) {
      const bool blockMode = mode & 1;
      const bool power = mode & 2;
      Apply(2, {1, n, blockMode, power});
      hostkit::Sampler sampler(host(), 4096);
      sampler.start(kInterval);
      for (size_t at = 0; at < x.size();) {
        const size_t length = std::min(size_t(1 + random() % 4096), x.size() - at);
        sampler.run({{x.begin() + long(at), x.begin() + long(at + length)}});
        at += length;
      }
      sampler.stop();
      digest.Add(sampler.output(2));
    }
  }
  EXPECT_EQ(digest.value(), 805840299479097983ull);
}

}  // namespace
