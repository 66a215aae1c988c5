// The Noise window arithmetic on its own, over spans of floats: the running sums that NaN and
// infinities pass through, the output values (one at a time and in vector runs), whole block
// windows, the sampling windows over runs of new samples, and the moving window's runs over
// recorded data.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <deque>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "noise/block_sampling_lanes.h"
#include "noise/block_windows.h"
#include "noise/finite_samples.h"
#include "noise/first_sums.h"
#include "noise/moving_window.h"
#include "noise/noise_value.h"
#include "noise/running_sum.h"
#include "noise/sampling_windows.h"
#include "noise/stretch_stream.h"
#include "noise_oracle.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Same bits, where every NaN counts as one value.
bool SameBits(float a, float b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

// What a sum of the values gives: NaN with a NaN or both infinities, else an infinity, else
// the finite sum.
double WindowSum(const std::deque<double>& window) {
  long double sum = 0.0L;
  for (double v : window) sum += v;
  return double(sum);
}

::testing::AssertionResult SumAgrees(double expected, double actual) {
  if (std::isnan(expected) ? std::isnan(actual) : expected == actual) {
    return ::testing::AssertionSuccess();
  }
  if (std::isfinite(expected) &&
      std::fabs(expected - actual) <= 1e-9 * (1.0 + std::fabs(expected))) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "expected " << expected << ", got " << actual;
}

// A window of fixed length slid over a sequence: each step one value enters and the oldest
// leaves (0 while the window fills); afresh sums the window as it stands after the step.
TEST(NoiseRunningSum, NaNAndInfinitiesCountOnlyWhileInTheWindow) {
  struct Case {
    const char* name;
    size_t window;
    std::vector<double> values;
  } const cases[] = {
      {"finite", 3, {1, 2, 3, 4, 5, 6}},
      {"NaN enters and leaves", 3, {1, 2, kNaN, 4, 5, 6, 7}},
      {"infinity enters and leaves", 2, {1, kInf, 3, 4, 5}},
      {"both infinities then one leaves", 3, {1, kInf, -kInf, 4, 5, 6, 7}},
      {"NaN beside infinity", 4, {kInf, kNaN, 1, 2, 3, 4, 5, 6}},
      {"several close together", 3, {kNaN, kNaN, kInf, 1, -kInf, 2, 3, 4, 5}},
      {"one-sample window", 1, {1, kNaN, 2, kInf, 3}},
      {"at the start", 2, {kNaN, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunningSum sum;
    std::deque<double> window;
    for (size_t t = 0; t < c.values.size(); ++t) {
      const double in = c.values[t];
      double out = 0.0;
      window.push_back(in);
      if (window.size() > c.window) {
        out = window.front();
        window.pop_front();
      }
      ASSERT_TRUE(sum.Slide(in, out, [&](SplitSum& fresh) {
        for (double v : window) fresh.Add(v);
        return true;
      }));
      ASSERT_TRUE(SumAgrees(WindowSum(window), sum.Value())) << "step " << t;
      bool finite = true;
      for (double v : window) finite = finite && std::isfinite(v);
      // Plain again, for the fast paths, once the window holds finite values alone.
      if (finite) {
        EXPECT_FALSE(sum.split()) << "step " << t;
      }
    }
  }
}

TEST(NoiseRunningSum, AnEmptyWindowIsZeroAndAFailedFreshSumLeavesTheSum) {
  RunningSum sum;
  EXPECT_EQ(sum.Value(), 0.0);
  EXPECT_FALSE(sum.split());
  ASSERT_TRUE(sum.Slide(0.0, 0.0, [](SplitSum&) { return true; }));
  EXPECT_EQ(sum.Value(), 0.0);

  RunningSum held(5.0);
  EXPECT_FALSE(held.Slide(1.0, kNaN, [](SplitSum& fresh) {
    fresh.Add(100.0);
    return false;
  }));
  EXPECT_EQ(held.Value(), 5.0);
  EXPECT_FALSE(held.split());
}

TEST(NoiseRunningSum, SplitSumReadsWhatAddingEveryValueGives) {
  struct Case {
    std::vector<double> added;
    std::vector<double> removed;
    double expected;
  } const cases[] = {
      {{}, {}, 0.0},
      {{1, 2}, {}, 3.0},
      {{1, kNaN}, {}, kNaN},
      {{1, kNaN}, {kNaN}, 1.0},
      {{kInf, 2}, {}, kInf},
      {{-kInf, 2}, {}, -kInf},
      {{kInf, -kInf}, {}, kNaN},
      {{kInf, -kInf, 3}, {-kInf}, kInf},
      {{kInf, kInf, 3}, {kInf}, kInf},
      {{kInf, kInf, 3}, {kInf, kInf}, 3.0},
  };
  for (const Case& c : cases) {
    SplitSum sum;
    for (double v : c.added) sum.Add(v);
    for (double v : c.removed) sum.Remove(v);
    EXPECT_TRUE(SumAgrees(c.expected, sum.Value()));
    EXPECT_EQ(sum.AllFinite(), std::isfinite(c.expected) || c.added.empty());
  }
}

TEST(NoiseValue, SumsBecomeStandardDeviationsOrPowers) {
  struct Case {
    double sum;
    int32_t count;
    bool power;
    double scale;
    float expected;
  } const cases[] = {
      {8.0, 2, false, 1.0, 2.0f},
      {8.0, 2, false, 3.0, 6.0f},
      {8.0, 2, true, 1.0, float(8.0 / (2 * 0.9765625))},
      {8.0, 2, true, 2.0, float(16.0 / (2 * 0.9765625))},
      {0.0, 5, false, 1.0, 0.0f},
      {-1e-12, 5, false, 1.0, 0.0f},
      {-1e-12, 5, true, 1.0, 0.0f},
      {kInf, 3, false, 1.0, kInf},
      {kInf, 3, true, 1.0, kInf},
      {kNaN, 3, false, 1.0, kNaN},
  };
  for (const Case& c : cases) {
    const NoiseValueForm form{c.power, c.scale};
    EXPECT_TRUE(SameBits(form(c.sum, c.count), c.expected)) << c.sum << " over " << c.count;
    // The factor form moves a value by no more than the last place of a float.
    const float over = NoiseValuesOver(form, c.count)(c.sum);
    if (std::isfinite(c.expected)) {
      EXPECT_NEAR(over, c.expected, 1e-6 * std::fabs(c.expected));
    } else {
      EXPECT_TRUE(SameBits(over, c.expected));
    }
  }
}

// Vector runs give each sum the bits it gets alone, at every length (every tail) and for sums
// that are negative, zero of either sign, tiny, huge, infinite or NaN.
TEST(NoiseValue, RunsGiveTheBitsOfOneAtATime) {
  std::mt19937 random(3);
  std::uniform_real_distribution<double> uniform(-0.01, 100.0);
  std::vector<double> sums(300);
  for (double& s : sums) s = uniform(random);
  const double special[] = {0.0, -0.0, -1e-300, 1e-310, 1e300, kInf, -kInf, kNaN};
  for (size_t k = 0; k < std::size(special); ++k) sums[k * 7] = special[k];
  for (bool power : {false, true}) {
    const NoiseValuesOver values({power, 1.0}, 37);
    for (int32_t count : {0, 1, 2, 3, 4, 5, 7, 8, 9, 300}) {
      std::vector<float> out(size_t(count) + 1, -7.0f);
      values.Run(sums.data(), count, out.data());
      for (int32_t k = 0; k < count; ++k) {
        ASSERT_TRUE(SameBits(out[size_t(k)], values(sums[size_t(k)])))
            << (power ? "power" : "sd") << ", count " << count << ", sum " << k;
      }
      EXPECT_EQ(out[size_t(count)], -7.0f) << "written past the run";
    }
  }
}

// The values of completed block windows several at a time: each lane has the bits that
// NoiseValueForm gives its sum and count, whatever the scale.
TEST(NoiseValue, BlockLanesGiveTheBitsOfTheValueForm) {
  const double sums[] = {2.5,   0.0,  -0.0, -1e-300, 1e-310, 1e300,      kInf,
                         -kInf, kNaN, 7.0,  -3.0,    1e-17,  123456.789, 0.25};
  const double counts[] = {4, 1, 3, 1000, 4, 7, 4, 2, 5, 16383, 4, 9, 100, 3};
  for (bool power : {false, true}) {
    for (double scale : {1.0, 0.5, 1e10}) {
      const NoiseValueForm value{power, scale};
      float two[std::size(sums)];
      for (size_t k = 0; k + 2 <= std::size(sums); k += 2) {
        power ? TwoBlockLanes::Values<true>(sums + k, counts + k, scale, two + k)
              : TwoBlockLanes::Values<false>(sums + k, counts + k, scale, two + k);
      }
      for (size_t k = 0; k < std::size(sums); ++k) {
        ASSERT_TRUE(SameBits(two[k], value(sums[k], int32_t(counts[k]))))
            << "two lanes, sum " << sums[k] << (power ? ", power" : "") << ", scale " << scale;
      }
#if RMSNOISE_AVX2_FORMS
      if (!ProcessorRunsAVX2()) continue;
      float four[std::size(sums)] = {};
      for (size_t k = 0; k + 4 <= std::size(sums); k += 4) {
        power ? FourBlockLanes::Values<true>(sums + k, counts + k, scale, four + k)
              : FourBlockLanes::Values<false>(sums + k, counts + k, scale, four + k);
      }
      for (size_t k = 0; k < std::size(sums) / 4 * 4; ++k) {
        ASSERT_TRUE(SameBits(four[k], value(sums[k], int32_t(counts[k]))))
            << "four lanes, sum " << sums[k] << (power ? ", power" : "") << ", scale " << scale;
      }
#endif
    }
  }
}

// Whole block windows, several at a time, give each window the bits it gets alone.
TEST(NoiseBlockWindows, GroupsGiveTheBitsOfOneWindowAtATime) {
  std::mt19937 random(4);
  std::uniform_real_distribution<float> uniform(-3.0f, 3.0f);
  std::vector<float> x(50 * 41);
  for (float& v : x) v = 1000.0f + uniform(random);
  x[17] = kNaN;
  x[203] = kInf;
  x[600] = -kInf;
  for (bool power : {false, true}) {
    const NoiseValueForm form{power, 1.0};
    for (int32_t n = 1; n <= 41; ++n) {
      for (int64_t count : {0, 1, 3, 4, 5, 9, 50}) {
        std::vector<float> values(size_t(count) + 1, -7.0f);
        WindowValues(x.data(), n, count, form, values.data());
        for (int64_t i = 0; i < count; ++i) {
          ASSERT_TRUE(SameBits(values[size_t(i)], form(WindowDeviations(x.data() + i * n, n), n)))
              << "window " << n << ", count " << count << ", window " << i;
        }
        EXPECT_EQ(values[size_t(count)], -7.0f) << "written past the windows";
      }
    }
  }
}

TEST(NoiseBlockWindows, AWindowsDeviationsAreFromItsOwnMean) {
  const float x[] = {1, 3, 1, 3, 5, 5, 5, 5, 2};
  EXPECT_EQ(WindowDeviations(x, 4), 4.0);
  EXPECT_EQ(WindowDeviations(x + 4, 4), 0.0);
  EXPECT_EQ(WindowDeviations(x + 8, 1), 0.0);
}

// The sampling windows over runs of new samples, with the state carried between runs as the
// settings record carries it between calls.
class SamplingWindows : public ::testing::Test {
 protected:
  std::vector<float> Push(const std::vector<float>& x, int32_t n, bool blockMode, bool power,
                          const std::vector<size_t>& runs) {
    std::vector<float> ring(size_t(n) + 1, 0.0f);
    std::vector<float> means(size_t(n) + 1, 0.0f);
    std::vector<float> out(x.size(), -7.0f);
    SamplingWindowState state;
    const NoiseValueForm form{power, 1.0};
    size_t at = 0;
    for (size_t k = 0; at < x.size(); ++k) {
      const int32_t count = int32_t(std::min(runs[k % runs.size()], x.size() - at));
      if (blockMode) {
        SamplingBlockWindow window(ring.data(), n, form, state);
        window.Push(x.data() + at, count, out.data() + at);
        state = window.state();
      } else {
        SamplingMovingWindow window(ring.data(), means.data(), n, form, state);
        window.Push(x.data() + at, count, out.data() + at);
        state = window.state();
      }
      at += size_t(count);
    }
    return out;
  }
};

TEST_F(SamplingWindows, AgreeWithTheDefinitionsThroughNaNAndInfinities) {
  std::mt19937 random(5);
  std::uniform_real_distribution<float> uniform(-2.0f, 2.0f);
  std::vector<float> x(3000);
  for (float& v : x) v = 10.0f + uniform(random);
  for (auto [at, v] : {std::pair{30, kNaN}, {400, kInf}, {401, -kInf}, {402, kNaN}, {1500, kInf}}) {
    x[size_t(at)] = v;
  }
  for (int32_t n : {1, 2, 3, 8, 64, 700}) {
    for (int mode = 0; mode < 4; ++mode) {
      const bool blockMode = mode & 1;
      const bool power = mode & 2;
      SCOPED_TRACE("window " + std::to_string(n) + (blockMode ? ", block" : ", moving") +
                   (power ? ", power" : ""));
      const std::vector<float> out = Push(x, n, blockMode, power, {1, 7, 300, 2, 1000});
      const std::vector<double> oracle = SamplingOracle(x, n, blockMode, power);
      for (size_t t = 0; t < x.size(); ++t) {
        const double expected = oracle[t];
        if (!std::isfinite(expected)) {
          ASSERT_TRUE(SameBits(out[t], float(expected))) << "sample " << t;
        } else {
          ASSERT_NEAR(out[t], expected, 1e-4 * (power ? 10.0 : 3.0)) << "sample " << t;
        }
      }
    }
  }
}

// Finite samples give the same bits whatever runs they arrive in: one sample at a time, runs
// that end at, inside and across window ends, and one long run.
TEST_F(SamplingWindows, FiniteSamplesGiveTheSameBitsInAnyRuns) {
  std::mt19937 random(6);
  std::uniform_real_distribution<float> uniform(-2.0f, 2.0f);
  std::vector<float> x(20000);
  for (float& v : x) v = 500.0f + uniform(random);
  for (int32_t n : {2, 4, 5, 100, 4096}) {
    for (int mode = 0; mode < 4; ++mode) {
      const bool blockMode = mode & 1;
      const bool power = mode & 2;
      SCOPED_TRACE("window " + std::to_string(n) + (blockMode ? ", block" : ", moving"));
      const std::vector<float> single = Push(x, n, blockMode, power, {1});
      for (const std::vector<size_t>& runs :
           {std::vector<size_t>{x.size()}, {size_t(n)}, {size_t(n) + 1, 3}, {1000}, {7, 300}}) {
        const std::vector<float> out = Push(x, n, blockMode, power, runs);
        for (size_t t = 0; t < x.size(); ++t) {
          ASSERT_TRUE(SameBits(out[t], single[t])) << "runs of " << runs[0] << ", sample " << t;
        }
      }
    }
  }
}

// The block window's steps one at a time, as the forms must give them: the running sum
// (x + sum) - old across windows, a sum that is not finite summed afresh when its window
// completes, and every sample showing the last window completed.
struct PlainBlockSteps {
  std::vector<float> ring;
  SamplingWindowState state;

  void Push(const float* in, int32_t count, const NoiseValueForm& value, float* out) {
    const int32_t n = int32_t(ring.size());
    for (int32_t k = 0; k < count; ++k) {
      const double old = ring[size_t(state.position)];
      ring[size_t(state.position)] = in[k];
      state.sum = (double(in[k]) + state.sum) - old;
      state.filled = std::min(state.filled + 1, n);
      if (++state.position == n) {
        state.position = 0;
        if (!std::isfinite(state.sum)) {
          double fresh = 0.0;
          for (float v : ring) fresh += double(v);
          state.sum = fresh;
        }
        const double mean = state.sum / double(n);
        double squares = 0.0;
        for (float v : ring) {
          const double d = double(v) - mean;
          squares += d * d;
        }
        state.deviations = squares;
        state.current = value(squares, n);
      }
      out[k] = state.current;
    }
  }
};

bool SameBits(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

// Every form against the plain steps, call by call: the outputs, and the sums the settings
// record keeps. The data hold sums that round at many steps (where the forecasts of the running
// sum miss) or at single samples now and then, a level far above the noise, and NaN and
// infinities.
TEST(SamplingBlockForms, EveryFormGivesThePlainStepsBits) {
  std::vector<PushBlockForm> forms = {PushBlockSSE2};
#if RMSNOISE_AVX2_FORMS
  if (ProcessorRunsAVX2()) forms.push_back(PushBlockAVX2);
#endif
#if RMSNOISE_AVX512_FORMS
  if (ProcessorRunsAVX512()) forms.push_back(PushBlockAVX512);
#endif
  std::mt19937 random(8);
  std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
  std::uniform_int_distribution<int> exponent(-30, 30);
  struct Data {
    const char* name;
    std::vector<float> x;
  };
  std::vector<Data> data(5, {"", std::vector<float>(6000)});
  data[0].name = "exact sums";
  for (float& v : data[0].x) v = uniform(random);
  data[1].name = "many magnitudes";
  for (float& v : data[1].x) v = std::ldexp(uniform(random), exponent(random));
  data[2].name = "a large level";
  for (float& v : data[2].x) v = 3.0e7f + 4.0f * uniform(random);
  // Sums that round now and then, at one sample of a window and not the others.
  data[4].name = "rare large values";
  std::bernoulli_distribution large(0.05);
  for (float& v : data[4].x) v = large(random) ? std::ldexp(uniform(random), 30) : uniform(random);
  data[3].name = "NaN and infinities";
  data[3].x = data[0].x;
  for (auto [at, v] : {std::pair{10, kNaN},
                       {700, kInf},
                       {701, -kInf},
                       {2000, kInf},
                       {2001, kInf},
                       {4000, -kInf},
                       {4500, kNaN}}) {
    data[3].x[size_t(at)] = v;
  }
  const std::vector<std::vector<int32_t>> runs = {{1}, {3, 1000}, {4096}, {7, 300, 2}};
  for (const Data& d : data) {
    for (int32_t n : {1, 2, 3, 4, 5, 7, 64, 1000}) {
      for (bool power : {false, true}) {
        const NoiseValueForm value{power, 1.0};
        for (PushBlockForm form : forms) {
          for (const std::vector<int32_t>& lengths : runs) {
            SCOPED_TRACE(std::string(d.name) + ", window " + std::to_string(n) +
                         (power ? ", power" : "") + ", runs of " + std::to_string(lengths[0]));
            PlainBlockSteps plain{std::vector<float>(size_t(n), 0.0f), {}};
            std::vector<float> ring(size_t(n) + 1, 0.0f);
            SamplingWindowState state;
            std::vector<float> expected(d.x.size()), out(d.x.size(), -7.0f);
            size_t at = 0;
            for (size_t call = 0; at < d.x.size(); ++call) {
              const int32_t count =
                  int32_t(std::min(size_t(lengths[call % lengths.size()]), d.x.size() - at));
              plain.Push(d.x.data() + at, count, value, expected.data() + at);
              form(ring.data(), n, value, state, d.x.data() + at, count, out.data() + at);
              at += size_t(count);
              ASSERT_TRUE(SameBits(state.sum, plain.state.sum)) << "call " << call;
              ASSERT_TRUE(SameBits(state.deviations, plain.state.deviations)) << "call " << call;
              ASSERT_EQ(state.position, plain.state.position);
              ASSERT_EQ(state.filled, plain.state.filled);
            }
            for (size_t t = 0; t < out.size(); ++t) {
              ASSERT_TRUE(SameBits(out[t], expected[t])) << "sample " << t;
            }
          }
        }
      }
    }
  }
}

// The moving window over recorded data, on one run of a stretch that starts at position 0 with
// n = 5 centred (a = 2, b = 2, h = 2): the state after the first output, stepped by the runs.
class MovingRuns : public ::testing::Test {
 protected:
  static constexpr int32_t kN = 5;

  MovingRuns() : terms_(kN + 1, 0.0) {}

  // The mean of the stretch samples in the mean window of i, [i - 2, i + 2].
  float Mean(const std::vector<float>& x, int64_t i) const {
    double sum = 0.0;
    int32_t count = 0;
    for (int64_t k = i - 2; k <= i + 2; ++k) {
      if (k >= 0 && k < int64_t(x.size())) {
        sum += x[size_t(k)];
        ++count;
      }
    }
    return float(sum / count);
  }

  // The state at output position p (its window [p - 2, p + 2] whole in x), as the first output
  // leaves it: the mean window at C(p + 2), the terms of W(p) in their slots.
  void Start(const std::vector<float>& x, int64_t p) {
    means_ = MeanWindow();
    double sum = 0.0;
    for (int64_t k = p; k <= p + 4; ++k) sum += x[size_t(k)];
    means_.sum.SetPlain(sum);
    means_.count = kN;
    double deviations = 0.0;
    for (int64_t i = p - 2; i <= p + 2; ++i) {
      const double d = double(x[size_t(i)]) - double(Mean(x, i));
      terms_[size_t(i - (p - 2))] = d * d;
      deviations += d * d;
    }
    windows_ = {terms_.data(), kN, 0, RunningSum(deviations), kN};
  }

  // The sum of squared deviations at position p, straight from the definition.
  double Deviations(const std::vector<float>& x, int64_t p) const {
    double sum = 0.0;
    for (int64_t i = p - 2; i <= p + 2; ++i) {
      const double d = double(x[size_t(i)]) - double(Mean(x, i));
      sum += d * d;
    }
    return sum;
  }

  MeanWindow means_;
  std::vector<double> terms_;
  DeviationWindow windows_{nullptr, 0, 0, RunningSum(), 0};
};

TEST_F(MovingRuns, StepsInsideFollowTheDefinitionAndStopBeforeNaNLeaves) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
  std::vector<float> x(60);
  for (float& v : x) v = 4.0f + uniform(random);
  struct Case {
    const char* name;
    int64_t nanAt;  // -1: none
    bool look;
    int64_t steps;     // asked for, from position 3
    int64_t expected;  // taken
  } const cases[] = {
      {"finite, unseen", -1, false, 5, 5},
      {"finite, looking", -1, true, 40, 40},
      // The NaN at 30 first leaves with the step of position 31: the mean window's sample 30
      // and the term of position 28, whose mean held it.
      {"NaN leaves", 30, true, 40, 31 - 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<float> y = x;
    if (c.nanAt >= 0) y[size_t(c.nanAt)] = kNaN;
    Start(y, 2);
    // Step j (from position 3): the output window takes j + 2, the mean window slides from
    // C(j + 1) to C(j + 2), whose sample j - 1 leaves and j + 4 enters.
    const StepSpans spans{y.data() + 5, y.data() + 2, y.data() + 7};
    std::vector<double> sums(size_t(c.steps));
    std::vector<float> out(size_t(c.steps) + 1, -7.0f);
    const NoiseValuesOver values({true, 1.0}, kN);
    const int64_t taken =
        StepsInside(means_, windows_, spans, c.steps, c.look, values, sums.data(), out.data());
    EXPECT_EQ(taken, c.expected);
    for (int64_t k = 0; k < taken; ++k) {
      const double expected = Deviations(y, 3 + k);
      if (std::isnan(expected)) {
        EXPECT_TRUE(std::isnan(out[size_t(k)])) << "position " << 3 + k;
      } else {
        // The run's means are formed by a factor, the definition's by a division.
        EXPECT_NEAR(out[size_t(k)], values(expected), 1e-5) << "position " << 3 + k;
      }
    }
    EXPECT_EQ(out[size_t(taken)], -7.0f) << "written past the steps taken";
    EXPECT_EQ(windows_.slot, int32_t(taken % kN));
  }
}

TEST_F(MovingRuns, PreparedMeansAreTheMeanWindowsOfEachPosition) {
  const std::vector<float> x = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  for (bool look : {false, true}) {
    MeanWindow window;
    window.sum.SetPlain(1 + 2 + 3 + 4 + 5);
    window.count = 5;
    std::vector<double> means(5, -1.0);
    // Sliding from C(2) = [0, 4] to C(3), C(4), ...
    EXPECT_EQ(PrepareMeans(window, x.data(), x.data() + 5, 5, look, means.data()), 5);
    for (size_t k = 0; k < 5; ++k) EXPECT_EQ(means[k], double(Mean(x, int64_t(k) + 3)));
  }
  // Near the stretch's start nothing leaves: the count grows with each entering sample.
  MeanWindow growing;
  growing.sum.SetPlain(1 + 2 + 3);
  growing.count = 3;
  std::vector<double> means(2);
  EXPECT_EQ(PrepareMeans(growing, nullptr, x.data() + 3, 2, true, means.data()), 2);
  EXPECT_EQ(growing.count, 5);
  EXPECT_EQ(means[0], 2.5);
  EXPECT_EQ(means[1], 3.0);
  // A NaN about to leave stops a run that looks.
  std::vector<float> y = x;
  y[1] = kNaN;
  MeanWindow stopped;
  stopped.sum.SetPlain(15);
  stopped.count = 5;
  EXPECT_EQ(PrepareMeans(stopped, y.data(), y.data() + 5, 5, true, means.data()), 1);
}

// The steps of a run that need not look at what leaves, one at a time, as every form must take
// them: the mean window's sum (sum - out) + in, its mean as a float, the squared deviation of the
// entering sample from it, and the deviations' sum (term + sum) - leaving term.
struct PlainUnseenSteps {
  double meanSum;
  double deviations;
  int32_t count;
  std::vector<double> ring;
  int32_t slot;

  void Run(const StepSpans& spans, int64_t steps, const NoiseValuesOver& values, float* out) {
    const double perSample = 1.0 / double(count);
    for (int64_t k = 0; k < steps; ++k) {
      const double leaving = ring[size_t(slot)];
      meanSum -= double(spans.meanLeaving[k]);
      meanSum += double(spans.meanEntering[k]);
      const float mean = float(meanSum * perSample);
      const double d = double(spans.entering[k]) - double(mean);
      ring[size_t(slot)] = d * d;
      slot = (slot + 1) % int32_t(ring.size());
      deviations = (d * d + deviations) - leaving;
      out[k] = values(deviations);
    }
  }
};

bool CountCheck(void* count) {
  ++*static_cast<int64_t*>(count);
  return false;
}

// The forms of the unseen runs that this processor runs.
std::vector<UnseenStepsForm> UnseenForms() {
  std::vector<UnseenStepsForm> forms = {UnseenStepsChained};
#if RMSNOISE_AVX2_FORMS
  if (ProcessorRunsAVX2()) forms.push_back(UnseenStepsAVX2);
#endif
#if RMSNOISE_AVX512_FORMS
  if (ProcessorRunsAVX512()) forms.push_back(UnseenStepsAVX512);
#endif
  return forms;
}

// Every form against the plain steps, run by run: the outputs, both sums and the ring. The data
// hold sums that round at every step, a level far above the noise, and NaN and infinities that
// enter (a run no longer than its window takes them unseen).
TEST(MovingRunForms, EveryFormGivesThePlainStepsBits) {
  const std::vector<UnseenStepsForm> forms = UnseenForms();
  std::mt19937 random(12);
  std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
  std::uniform_int_distribution<int> exponent(-30, 30);
  constexpr size_t kLength = 4000;
  struct Data {
    const char* name;
    std::vector<float> streams[3];  // entering, mean leaving, mean entering
  };
  std::vector<Data> data(4);
  data[0].name = "noise";
  data[1].name = "many magnitudes";
  data[2].name = "a large level";
  data[3].name = "NaN and infinities entering";
  for (std::vector<float>& x : data[0].streams) {
    for (size_t k = 0; k < kLength; ++k) x.push_back(uniform(random));
  }
  for (std::vector<float>& x : data[1].streams) {
    for (size_t k = 0; k < kLength; ++k) x.push_back(std::ldexp(uniform(random), exponent(random)));
  }
  for (std::vector<float>& x : data[2].streams) {
    for (size_t k = 0; k < kLength; ++k) x.push_back(3.0e7f + 4.0f * uniform(random));
  }
  for (int m = 0; m < 3; ++m) data[3].streams[m] = data[0].streams[m];
  // A plain sum keeps what they give from then on.
  data[3].streams[0][3001] = kInf;
  data[3].streams[2][3500] = kNaN;
  data[3].streams[0][3901] = -kInf;
  const std::vector<std::vector<int64_t>> runs = {{128},   {1, 2, 3, 5, 127}, {4},
                                                  {9, 64}, {333, 1000},       {4000}};
  for (const Data& d : data) {
    for (int32_t n : {2, 3, 4, 5, 7, 64, 1000}) {
      for (bool power : {false, true}) {
        const NoiseValuesOver values({power, 1.5}, n);
        for (UnseenStepsForm form : forms) {
          for (const std::vector<int64_t>& lengths : runs) {
            SCOPED_TRACE(std::string(d.name) + ", window " + std::to_string(n) +
                         (power ? ", power" : "") + ", runs of " + std::to_string(lengths[0]));
            auto terms = std::vector<double>(size_t(n));
            for (double& t : terms) t = std::fabs(double(uniform(random)));
            PlainUnseenSteps plain{double(n) * 0.25, 0.5 * double(n), n, terms, n / 2};
            MeanWindow means{RunningSum(plain.meanSum), n};
            DeviationWindow window{terms.data(), n, plain.slot, RunningSum(plain.deviations), n};
            std::vector<double> sums(128);
            std::vector<float> expected(kLength), out(kLength + 1, -7.0f);
            // A check after every position that is a multiple of 128.
            int64_t checks = 0;
            size_t at = 0;
            for (size_t run = 0; at < kLength; ++run) {
              const int64_t steps = std::min(lengths[run % lengths.size()], int64_t(kLength - at));
              const StepSpans spans{d.streams[0].data() + at, d.streams[1].data() + at,
                                    d.streams[2].data() + at};
              plain.Run(spans, steps, values, expected.data() + at);
              const RunChecks asked{(128 - int64_t(at % 128)) % 128, 128, CountCheck, &checks};
              ASSERT_TRUE(
                  form(means, window, spans, steps, values, asked, sums.data(), out.data() + at));
              at += size_t(steps);
              ASSERT_TRUE(SameBits(means.sum.plain(), plain.meanSum)) << "run " << run;
              ASSERT_TRUE(SameBits(window.sum.plain(), plain.deviations)) << "run " << run;
              ASSERT_EQ(window.slot, plain.slot) << "run " << run;
              ASSERT_EQ(out[at], -7.0f) << "written past the run " << run;
            }
            for (size_t t = 0; t < kLength; ++t) {
              ASSERT_TRUE(SameBits(out[t], expected[t])) << "position " << t;
            }
            for (size_t s = 0; s < terms.size(); ++s) {
              ASSERT_TRUE(SameBits(terms[s], plain.ring[s])) << "slot " << s;
            }
            EXPECT_EQ(checks, int64_t(kLength + 127) / 128);
          }
        }
      }
    }
  }
}

// Every form of the mean window's preparation against the plain slide, sum + (in - out) and its
// mean as a float, over runs of every length a group of four or eight leaves over, on sums that
// round at every step and on a level far above the noise.
TEST(MovingRunForms, EveryPreparationFormGivesThePlainSlidesBits) {
  std::vector<PrepareForm> forms = {PrepareInsideChained};
#if RMSNOISE_AVX2_FORMS
  if (ProcessorRunsAVX2()) forms.push_back(PrepareInsideAVX2);
#endif
#if RMSNOISE_AVX512_FORMS
  if (ProcessorRunsAVX512()) forms.push_back(PrepareInsideAVX512);
#endif
  std::mt19937 random(13);
  std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
  std::uniform_int_distribution<int> exponent(-30, 30);
  std::vector<float> magnitudes(6000), level(6000);
  for (float& v : magnitudes) v = std::ldexp(uniform(random), exponent(random));
  for (float& v : level) v = 3.0e7f + 4.0f * uniform(random);
  for (const std::vector<float>* x : {&magnitudes, &level}) {
    for (int64_t steps : {1, 2, 3, 4, 5, 7, 8, 9, 15, 127, 4000}) {
      for (PrepareForm form : forms) {
        SCOPED_TRACE(std::to_string(steps) + " steps");
        MeanWindow window{RunningSum(1.0e3), 37};
        double sum = 1.0e3;
        std::vector<double> means(static_cast<size_t>(steps)), expected(means.size());
        const float* leaving = x->data() + 11;
        const float* entering = x->data() + 1500;
        for (int64_t k = 0; k < steps; ++k) {
          sum += double(entering[k]) - double(leaving[k]);
          expected[size_t(k)] = float(sum * (1.0 / 37.0));
        }
        form(window, leaving, entering, steps, means.data());
        ASSERT_TRUE(SameBits(window.sum.plain(), sum));
        for (size_t k = 0; k < means.size(); ++k) {
          ASSERT_TRUE(SameBits(means[k], expected[k])) << "step " << k;
        }
      }
    }
  }
}

// Every form of the first window's sums against SumRun with the terms it is given: the sums,
// and the squares written over the means, for every length that four partial sums leave over.
TEST(MovingRunForms, EveryFirstSumFormGivesSumRunsBits) {
  struct Forms {
    double (*samples)(const float*, int64_t);
    double (*deviations)(const float*, double*, int64_t);
  };
  std::vector<Forms> forms = {{SumOfSamplesPlain, SumOfDeviationsPlain}};
#if RMSNOISE_AVX2_FORMS
  if (ProcessorRunsAVX2()) forms.push_back({SumOfSamplesAVX2, SumOfDeviationsAVX2});
#endif
  std::mt19937 random(14);
  std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
  std::uniform_int_distribution<int> exponent(-30, 30);
  std::vector<float> x(10007);
  std::vector<double> means(x.size());
  for (float& v : x) v = std::ldexp(uniform(random), exponent(random));
  for (double& m : means) m = std::ldexp(double(uniform(random)), exponent(random));
  std::vector<int64_t> counts = {127, 10007};
  for (int64_t count = 0; count < 40; ++count) counts.push_back(count);
  for (int64_t count : counts) {
    for (const Forms& form : forms) {
      SCOPED_TRACE(std::to_string(count) + " samples");
      const double samples = SumRun(x.data(), count, 0, [](float v, int64_t) { return double(v); });
      std::vector<double> expected = means;
      const double deviations = SumRun(x.data(), count, 0, [&](float v, int64_t k) {
        const double d = double(v) - expected[size_t(k)];
        expected[size_t(k)] = d * d;
        return expected[size_t(k)];
      });
      std::vector<double> squares = means;
      ASSERT_TRUE(SameBits(form.samples(x.data(), count), samples));
      ASSERT_TRUE(SameBits(form.deviations(x.data(), squares.data(), count), deviations));
      for (size_t k = 0; k < squares.size(); ++k) {
        ASSERT_TRUE(SameBits(squares[k], expected[k])) << "slot " << k;
      }
    }
  }
}

// A check that ends a run ends it right after its step, wherever the step falls among the
// groups of four or eight that the vector forms take, near the run's end too; every check, the ones
// that let the run go on too, finds the outputs up to its step written, as a host that reads them
// or throws out of its abort poll would.
TEST(MovingRunForms, ACheckThatEndsTheRunEndsItAfterItsStep) {
  const std::vector<UnseenStepsForm> forms = UnseenForms();
  std::vector<float> x(700);
  for (size_t k = 0; k < x.size(); ++k) x[k] = float(k % 13) * 0.25f;
  constexpr int32_t kN = 7;
  const NoiseValuesOver values({false, 1.0}, kN);
  for (UnseenStepsForm form : forms) {
    // A long run, and runs whose last groups hold the check after step 61.
    for (int64_t length : {660, 62, 66, 70, 77}) {
      for (int64_t first : {0, 1, 2, 3, 4, 5, 6, 7, 61}) {
        for (int64_t stopAt : {1, 2, 4}) {
          if (first + 128 * (stopAt - 1) >= length) continue;
          SCOPED_TRACE("a run of " + std::to_string(length) + ", first check after step " +
                       std::to_string(first) + ", stopping at check " + std::to_string(stopAt));
          std::vector<double> terms(kN, 0.0);
          MeanWindow means{RunningSum(1.0), kN};
          DeviationWindow window{terms.data(), kN, 3, RunningSum(0.0), kN};
          PlainUnseenSteps plain{1.0, 0.0, kN, terms, 3};
          std::vector<float> expected(static_cast<size_t>(length)), out(expected.size(), -7.0f);
          const StepSpans spans{x.data() + 20, x.data(), x.data() + 10};
          plain.Run(spans, int64_t(expected.size()), values, expected.data());
          struct Stopping {
            int64_t calls = 0;
            int64_t stopAt;
            int64_t first;
            const float* out;
            const float* expected;
            int64_t unwrittenAtCheck = -1;  // the first check that found an output not written
          } stopping{0, stopAt, first, out.data(), expected.data()};
          const RunChecks checks{
              first, 128,
              [](void* context) {
                auto& s = *static_cast<Stopping*>(context);
                ++s.calls;
                for (int64_t t = 0; t <= s.first + 128 * (s.calls - 1); ++t) {
                  if (!SameBits(s.out[t], s.expected[t]) && s.unwrittenAtCheck < 0) {
                    s.unwrittenAtCheck = s.calls;
                  }
                }
                return s.calls == s.stopAt;
              },
              &stopping};
          std::vector<double> sums(128);
          EXPECT_FALSE(form(means, window, spans, int64_t(out.size()), values, checks, sums.data(),
                            out.data()));
          EXPECT_EQ(stopping.calls, stopAt);
          EXPECT_EQ(stopping.unwrittenAtCheck, -1) << "a check found an output before it unwritten";
          const size_t last = size_t(first + 128 * (stopAt - 1));
          for (size_t t = 0; t < out.size(); ++t) {
            if (t <= last) {
              ASSERT_TRUE(SameBits(out[t], expected[t])) << "position " << t;
            } else {
              ASSERT_EQ(out[t], -7.0f) << "written after the check, at " << t;
            }
          }
        }
      }
    }
  }
}

// A run whose entering samples are all finite is stepped without looking at what leaves, so a
// NaN or an infinity anywhere in it, in the vector part or the tail, must be seen.
TEST(MovingRunSamples, AllFiniteSeesEveryNaNAndInfinity) {
  const float kMax = std::numeric_limits<float>::max();
  const float kTiny = std::numeric_limits<float>::denorm_min();
  for (int64_t count : {1, 4, 7, 9, 45, 128}) {
    std::vector<float> x(size_t(count), 1.5f);
    x[0] = -0.0f;
    x[size_t(count - 1)] = kTiny;
    if (count > 2) x[1] = -kMax;
    EXPECT_TRUE(AllFinite(x.data(), count)) << count;
    for (float special : {kNaN, kInf, -kInf}) {
      for (int64_t at = 0; at < count; ++at) {
        std::vector<float> y = x;
        y[size_t(at)] = special;
        EXPECT_FALSE(AllFinite(y.data(), count)) << special << " at " << at << " of " << count;
      }
    }
  }
  EXPECT_TRUE(AllFinite(nullptr, 0));
}

TEST_F(MovingRuns, StepsAtEdgesCountOnlyTheStretch) {
  // The stretch ends at position 9: steps past it take no entering sample, so the counts fall.
  const std::vector<float> x = {5, 5, 5, 5, 5, 5, 5, 5, 5, 5};
  Start(x, 2);
  // Position 3's step leaves sample 0 and nothing enters the output window (null span).
  const StepSpans spans{nullptr, x.data() + 2, nullptr};
  std::vector<double> sums(3);
  std::vector<int32_t> counts(3);
  EXPECT_EQ(StepsAtEdges(means_, windows_, spans, true, 3, sums.data(), counts.data()), 3);
  EXPECT_EQ(counts, (std::vector<int32_t>{4, 3, 2}));
  EXPECT_EQ(means_.count, 2);
  for (double s : sums) EXPECT_EQ(s, 0.0);
}

}  // namespace
