// Groups of four block windows of four samples during sampling, taken at every window start of
// the data: a group taken gives the bits of the steps one at a time, and one refused changes
// nothing.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "framework/vector_forms.h"
#include "noise/noise_value.h"
#include "noise/wide_window_groups.h"
#include "noise/window_groups.h"

#if RMSNOISE_AVX2_FORMS
namespace {

// More groups than the kernels sum before they form their values.
constexpr int32_t kGroupsAtMost = 20;

bool SameBits(double a, double b) {
  return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

bool SameBits(float a, float b) {
  return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

// The plain steps over windows of four: sums[i] is the running sum after sample i, summed
// afresh where a window ends with it not finite.
std::vector<double> PlainSums(const std::vector<float>& x) {
  std::vector<double> sums(x.size());
  double sum = 0.0;
  for (size_t i = 0; i < x.size(); ++i) {
    sum = (double(x[i]) + sum) - (i >= 4 ? double(x[i - 4]) : 0.0);
    if (i % 4 == 3 && !std::isfinite(sum)) {
      sum = 0.0;
      for (size_t j = i - 3; j <= i; ++j) sum += double(x[j]);
    }
    sums[i] = sum;
  }
  return sums;
}

// The squared deviations of the windows of four from their sums: entry i for the window that
// ends at sample i.
std::vector<double> PlainDeviations(const std::vector<float>& x, const std::vector<double>& sums) {
  std::vector<double> deviations(x.size());
  for (size_t last = 3; last < x.size(); last += 4) {
    const double mean = sums[last] / 4.0;
    double squares = 0.0;
    for (size_t j = last - 3; j <= last; ++j) {
      const double d = double(x[j]) - mean;
      squares += d * d;
    }
    deviations[last] = squares;
  }
  return deviations;
}

struct Data {
  std::string name;
  std::vector<float> x;
  // Whether every group holds, and else whether some groups hold, at every width.
  bool everyGroupHolds;
  bool someGroupsHold;
};

std::vector<Data> TestData() {
  std::mt19937 random(14);
  std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
  std::uniform_int_distribution<int> exponent(-30, 30);
  std::bernoulli_distribution large(0.05);
  std::vector<Data> data(4, {"", std::vector<float>(20000), false, true});
  data[0] = {"exact sums", data[0].x, true, true};
  for (float& v : data[0].x) v = uniform(random);
  // Sums that round now and then, at one sample of a window and not the others.
  data[1].name = "rare large values";
  for (float& v : data[1].x) v = large(random) ? std::ldexp(uniform(random), 30) : uniform(random);
  data[2] = {"many magnitudes", data[2].x, false, false};
  for (float& v : data[2].x) v = std::ldexp(uniform(random), exponent(random));
  data[3].name = "NaN and infinities";
  data[3].x = data[0].x;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  for (auto [at, v] : {std::pair{100, nan},
                       {701, inf},
                       {702, -inf},
                       {2003, inf},
                       {4000, -inf},
                       {4004, nan},
                       {9000, 3.0e38f},
                       {9001, 3.0e38f}}) {
    data[3].x[size_t(at)] = v;
  }
  return data;
}

template <class Groups>
void ExpectThePlainStepsBits() {
  constexpr size_t kGroupSamples = Groups::kSamples;
  constexpr double kScale = 1.5;
  constexpr float kUntouched = -7.0f;
  for (const Data& d : TestData()) {
    const std::vector<double> sums = PlainSums(d.x);
    const std::vector<double> plain = PlainDeviations(d.x, sums);
    for (bool power : {false, true}) {
      SCOPED_TRACE(d.name + (power ? ", power" : ""));
      const NoiseValueForm value{power, kScale};
      int32_t taken = 0;
      int32_t refused = 0;
      // Every window start with a finite sum before it and the groups' samples after it.
      for (size_t k = 4; k + kGroupsAtMost * kGroupSamples < d.x.size(); k += 4) {
        if (!std::isfinite(sums[k - 1])) continue;
        float ring[4];
        std::memcpy(ring, &d.x[k - 4], sizeof ring);
        double sum = sums[k - 1];
        double deviations = -1.0;
        float shown = kUntouched;
        std::vector<float> out(kGroupsAtMost * kGroupSamples + 1, kUntouched);
        const int32_t groups =
            power ? Groups::template Take<true>(ring, &d.x[k], kGroupsAtMost, kScale, sum,
                                                deviations, shown, out.data())
                  : Groups::template Take<false>(ring, &d.x[k], kGroupsAtMost, kScale, sum,
                                                 deviations, shown, out.data());
        ASSERT_GE(groups, 0);
        ASSERT_LE(groups, kGroupsAtMost);
        taken += groups;
        refused += groups < kGroupsAtMost;
        const size_t end = k + size_t(groups * kGroupSamples);
        ASSERT_TRUE(SameBits(sum, sums[end - 1])) << "from sample " << k;
        for (size_t j = 0; j < 4; ++j) ASSERT_TRUE(SameBits(ring[j], d.x[end - 4 + j]));
        // Output i shows the window read last at or before it, from that window's last sample.
        for (size_t i = 0; i < out.size(); ++i) {
          const size_t read = k - 1 + i / 4 * 4;
          const float expected =
              i < size_t(groups * kGroupSamples) ? value(plain[read], 4) : kUntouched;
          ASSERT_TRUE(SameBits(out[i], expected)) << "from sample " << k << ", output " << i;
        }
        if (groups == 0) {
          ASSERT_EQ(deviations, -1.0);
          ASSERT_EQ(shown, kUntouched);
        } else {
          ASSERT_TRUE(SameBits(deviations, plain[end - 5]));
          ASSERT_TRUE(SameBits(shown, out[size_t(groups * kGroupSamples) - 1]));
        }
      }
      // The data where the forecasts hold give every group; the others refuse some.
      if (d.everyGroupHolds) {
        EXPECT_EQ(refused, 0);
      } else {
        EXPECT_GT(refused, 0);
      }
      if (d.someGroupsHold) {
        EXPECT_GT(taken, 0);
      }
    }
  }
}

TEST(WindowGroups, EveryGroupTakenGivesThePlainStepsBits) {
  if (!ProcessorRunsAVX2()) GTEST_SKIP() << "no AVX2";
  ExpectThePlainStepsBits<WindowGroups>();
}

#if RMSNOISE_AVX512_FORMS
TEST(WindowGroups, EveryWideGroupTakenGivesThePlainStepsBits) {
  if (!ProcessorRunsAVX512()) GTEST_SKIP() << "no AVX-512";
  ExpectThePlainStepsBits<WideWindowGroups>();
}
#endif

}  // namespace
#endif
