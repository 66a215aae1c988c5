// The RMS window arithmetic on its own: the values against sums formed afresh for each window,
// NaN and infinities entering and leaving, empty and one-sample windows, long runs; the runs
// over whole spans against one step at a time, and every vector form against the others, bit
// for bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <span>
#include <vector>

#include "rms/rms_kernels.h"
#include "rms/rms_value.h"
#include "rms/rms_window.h"

namespace {

// Two references are used side by side. Where two ways of doing the same arithmetic must agree
// exactly, SameBits compares them. Where a running sum is set against a window summed afresh,
// Agrees allows a tolerance, because the running sum carries rounding that the fresh one lacks.
// Signals come from fixed seeds, so a failing sample fails again on the next run.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// RMS of x[from..to] from the definition, in long double: NaN when the window holds a NaN or
// nothing, infinite when it holds an infinity.
double Fresh(const std::vector<float>& x, int64_t from, int64_t to, double offset) {
  long double sum = 0.0L;
  for (int64_t i = from; i <= to; ++i) {
    const long double v = (long double)x[size_t(i)] + offset;
    sum += v * v;
  }
  // Squaring drops the sign, so infinities of both signs add up to infinity and never cancel to
  // NaN. An empty range, with to one below from, divides 0 by 0. For the single sample -3 with
  // offset 0.5, the root of 6.25 is 2.5, and less 0.5 that leaves 2.
  return double(std::sqrt(sum / (long double)(to - from + 1)) - std::fabs(offset));
}

::testing::AssertionResult Agrees(double expected, float actual) {
  if (std::isnan(expected) && std::isnan(actual)) return ::testing::AssertionSuccess();
  if (std::isinf(expected) && double(actual) == expected) return ::testing::AssertionSuccess();
  // Absolute up to a magnitude of 1, relative above it: an expected 200 allows 0.002.
  const double tolerance = 1e-5 * std::max(1.0, std::fabs(expected));
  // The finite check is needed: an infinite expected value makes the tolerance infinite too, and
  // every finite output would then pass. A NaN output fails the comparison by itself.
  if (std::isfinite(expected) && std::fabs(double(actual) - expected) <= tolerance) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "expected " << expected << ", got " << actual;
}

// Stricter than ==: 0.0 and -0.0 differ, and a NaN matches only a NaN of the same sign and
// payload.
template <typename T>
bool SameBits(T a, T b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Samples in [-2, 2) with NaN and infinities at the given density.
std::vector<float> Signal(size_t length, uint32_t seed, int nonFiniteInThousand) {
  std::mt19937 random(seed);
  std::vector<float> x(length);
  for (float& v : x) {
    // Each sample takes two draws whichever branch it goes through. A density of 0 gives finite
    // samples only, and 20 gives about one special value in fifty.
    const int kind = int(random() % 1000);
    if (kind < nonFiniteInThousand) {
      const float special[] = {kNaN, kInf, -kInf};
      v = special[random() % 3];
    } else {
      // The 24 bits kept fit a float exactly. Scaled by 2^-22 they cover [0, 4), so the largest
      // sample is 2 - 2^-22.
      v = float(random() >> 8) * 0x1p-22f - 2.0f;
    }
  }
  return x;
}

TEST(SquareSum, ValuesOfWindowsThatSamplesOnlyEnter) {
  // Expected values worked by hand: 1 to 4 has squares summing to 30, and 30 / 4 is 7.5; three
  // samples of 2 with offset -1 have RMS 1, less the offset's magnitude 0. A NaN outweighs an
  // infinity in the same window.
  struct Case {
    const char* why;
    std::vector<float> x;
    double offset;
    double expected;
  } cases[] = {
      {"empty", {}, 0.0, std::nan("")},
      {"one sample", {-3.0f}, 0.0, 3.0},
      {"one sample with offset", {-3.0f}, 0.5, 2.0},
      {"constant at minus the offset", {2.0f, 2.0f, 2.0f}, -1.0, 0.0},
      {"1 to 4", {1, 2, 3, 4}, 0.0, std::sqrt(7.5)},
      {"an infinity", {1, kInf, 3}, 0.0, INFINITY},
      {"minus infinity", {1, -kInf, 3}, 0.0, INFINITY},
      {"both infinities", {kInf, -kInf}, 0.0, INFINITY},
      {"a NaN", {1, kNaN, kInf}, 0.0, std::nan("")},
  };
  for (const Case& c : cases) {
    SquareSum one(c.offset);
    for (float v : c.x) one.Push(v);
    SquareSum whole(c.offset);
    // Pushing the span at once must round exactly as the pushes one by one, hence the comparison
    // of bits below.
    whole.Push(c.x);
    EXPECT_TRUE(Agrees(c.expected, whole.value())) << c.why;
    EXPECT_TRUE(SameBits(one.value(), whole.value())) << c.why;
    EXPECT_EQ(whole.count(), int32_t(c.x.size())) << c.why;
    // A reset sum has to behave like the empty case, whatever it held, NaN and infinities
    // included.
    whole.Reset();
    EXPECT_TRUE(std::isnan(whole.value())) << c.why << ": after reset";
  }
}

// A trailing moving window of n over x, as the recorded computation drives it: the first
// window, then runs through Move where they apply and single steps (with a fresh sum after a
// NaN or an infinity has left) elsewhere. With runs false, single steps only.
std::vector<float> MovingOver(const std::vector<float>& x, int32_t n, double offset, bool runs,
                              size_t runLength) {
  MovingSquareSum window(offset);
  std::vector<float> out(x.size());
  // The window starts with one sample and grows by steps that have nothing leaving, until j
  // reaches n.
  window.Enter(std::span(x).first(1));
  out[0] = window.value();
  for (size_t j = 1; j < x.size();) {
    // Move pairs each entering sample with a leaving one, so it applies only once the window is
    // full.
    if (runs && j >= size_t(n)) {
      const size_t length = std::min(runLength, x.size() - j);
      // The leaving span trails the entering one by n: with n = 4 and j = 10, x[6] leaves as x[10]
      // enters. Move may do fewer steps than asked, so j advances by what it returns.
      const int32_t done =
          window.Move(std::span(x).subspan(j - size_t(n), length), std::span(x).subspan(j, length),
                      std::span(out).subspan(j, length));
      // With nothing done, the sample about to leave is NaN or infinite. Falling through to the
      // single step gets past it; repeating the call would never advance.
      if (done > 0) {
        j += size_t(done);
        continue;
      }
    }
    const float* leaving = j >= size_t(n) ? &x[j - size_t(n)] : nullptr;
    window.Step(leaving, &x[j]);
    // Subtracting cannot undo a NaN or an infinity, as infinity less infinity is NaN. The sum is
    // therefore formed again from the n samples ending at j, before the value is read: x[7] to
    // x[10] for n = 4 and j = 10.
    if (leaving != nullptr && !std::isfinite(*leaving)) {
      window.ClearSum();
      window.AddToSum(std::span(x).subspan(j + 1 - size_t(n), size_t(n)));
    }
    out[j] = window.value();
    ++j;
  }
  return out;
}

TEST(MovingSquareSum, RunsGiveTheBitsOfSingleStepsAndTheValuesOfFreshSums) {
  struct Case {
    const char* why;
    int32_t n;
    double offset;
    int nonFinite;  // per thousand samples
    size_t length;
  } cases[] = {
      {"two samples", 2, 0.0, 0, 3000},
      {"short window, NaN and infinities", 4, 0.0, 20, 5000},
      {"short window with offset", 5, -0.75, 20, 5000},
      {"window of 100, a few non-finite", 100, 0.25, 1, 20000},
      {"long window over finite data", 3000, 0.0, 0, 20000},
      {"long run", 37, 0.0, 0, 200000},
  };
  for (const Case& c : cases) {
    const std::vector<float> x = Signal(c.length, uint32_t(c.n * 7919 + c.nonFinite), c.nonFinite);
    const std::vector<float> steps = MovingOver(x, c.n, c.offset, false, 0);
    // Lengths shorter and longer than the windows: in runs of 4096, samples that entered early in
    // a run can leave later in the same one.
    for (size_t runLength : {size_t(1), size_t(7), size_t(99), size_t(4096)}) {
      const std::vector<float> runs = MovingOver(x, c.n, c.offset, true, runLength);
      for (size_t j = 0; j < x.size(); ++j) {
        ASSERT_TRUE(SameBits(steps[j], runs[j]))
            << c.why << ", runs of " << runLength << ", output " << j << ": " << steps[j]
            << " one step at a time, " << runs[j] << " in runs";
      }
    }
    // The stride grows with j, so the first outputs are all compared and later ones ever more
    // sparsely, which bounds the cost of summing whole windows afresh.
    for (size_t j = 0; j < x.size(); j += 1 + j / 50) {
      const int64_t from = std::max<int64_t>(0, int64_t(j) - c.n + 1);
      ASSERT_TRUE(Agrees(Fresh(x, from, int64_t(j), c.offset), steps[j]))
          << c.why << ", output " << j;
    }
  }
}

TEST(MovingSquareSum, AMoveStopsBeforeANonFiniteSampleLeaves) {
  const std::vector<float> leaving = {1, 2, kInf, 4};
  const std::vector<float> entering = {5, 6, 7, 8};
  std::vector<float> out(4, -1.0f);
  MovingSquareSum window(0.0);
  window.Enter(leaving);
  // The samples 1 and 2 leave, then the infinity is next, so two steps are done and out[2] keeps
  // its marker. The second call starts at the infinity and does none.
  EXPECT_EQ(window.Move(leaving, entering, out), 2);
  EXPECT_EQ(out[2], -1.0f);
  EXPECT_EQ(window.Move(std::span(leaving).subspan(2), std::span(entering).subspan(2),
                        std::span(out).subspan(2)),
            0);
}

// The sums of squares a run of moving steps forms, one step at a time, and the value of each.
double PlainMoves(const std::vector<float>& leaving, const std::vector<float>& entering, double sum,
                  int32_t count, double offset, std::vector<float>& out) {
  for (size_t k = 0; k < leaving.size(); ++k) {
    const double in = double(entering[k]) + offset;
    const double gone = double(leaving[k]) + offset;
    // The entering square is added before the leaving one is subtracted. The order decides the
    // rounding, so the kernels must keep it to match bit for bit.
    sum = (in * in + sum) - gone * gone;
    out[k] = RMSValue(sum, count, offset);
  }
  return sum;
}

TEST(RMSKernels, EveryFormGivesThePlainLoopsBits) {
  // The AVX2 form joins only where the processor can run it, since its instructions would fault
  // elsewhere.
  std::vector<MoveShowingRMSForm> forms = {MoveShowingRMSSSE2};
#if RMSNOISE_AVX2_FORMS
  if (ProcessorRunsAVX2()) forms.push_back(MoveShowingRMSAVX2);
#endif
  // Sums near zero, where rounding makes some negative, and sums of large values; and a NaN
  // or an infinity entering two thirds of the way in (the sum keeps it from there on).
  const float kNotEntered = 0.0f;
  for (float scale : {1.0f, 1e-3f, 1e6f}) {
    // Odd lengths and lengths beside 16 leave samples over after the last full vector, and 1 to 3
    // may not fill one at all.
    for (int32_t length : {1, 2, 3, 5, 16, 17, 31, 1000, 100003}) {
      for (float nonFinite : {kNotEntered, kInf, -kInf, kNaN}) {
        std::vector<float> leaving = Signal(size_t(length), uint32_t(length), 0);
        std::vector<float> entering = Signal(size_t(length), uint32_t(length + 1), 0);
        for (size_t k = 0; k < leaving.size(); ++k) {
          leaving[k] *= scale;
          // Every third sample enters equal to the one leaving, so its square cancels but for
          // rounding.
          entering[k] = k % 3 == 0 ? leaving[k] : entering[k] * scale;
        }
        // Zero serves as the mark for nothing to enter; NaN compares unequal to it and so is
        // entered. A length of 1000 puts it at index 666, a length of 1 at index 0.
        if (nonFinite != kNotEntered) entering[size_t(length) * 2 / 3] = nonFinite;
        // The static_cast matters: size_t(length) in its place would make this line declare a
        // function.
        std::vector<float> expected(static_cast<size_t>(length));
        const double sum = PlainMoves(leaving, entering, 1e-12, 1000, 0.125, expected);
        for (MoveShowingRMSForm form : forms) {
          std::vector<float> out(static_cast<size_t>(length));
          // The returned sum must match as well as the outputs, since a later run would continue
          // from it.
          EXPECT_TRUE(SameBits(
              form(leaving.data(), entering.data(), length, 1e-12, 1000, 0.125, out.data()), sum));
          for (size_t k = 0; k < out.size(); ++k) {
            ASSERT_TRUE(SameBits(expected[k], out[k]))
                << "scale " << scale << " length " << length << " entering " << nonFinite
                << " output " << k;
          }
        }
      }
    }
  }
}

TEST(RMSKernels, EveryFormShowsSumsAsRMSValueDoes) {
  std::vector<ShowRMSForm> forms = {ShowRMSSSE2};
#if RMSNOISE_AVX2_FORMS
  if (ProcessorRunsAVX2()) forms.push_back(ShowRMSAVX2);
#endif
  // Thirteen sums, so neither two nor four lanes divide them evenly. Negative values are included
  // because a running sum can round to just below zero.
  const std::vector<double> sums = {0.0,      -0.0,      -1e-300, 1e-300, 2.5,   -3.0,      1e300,
                                    INFINITY, -INFINITY, NAN,     7.0,    1e-17, 123456.789};
  for (int32_t count : {1, 3, 1000}) {
    for (double offset : {0.0, -0.5, 2.0}) {
      for (ShowRMSForm form : forms) {
        std::vector<float> out(sums.size());
        form(sums.data(), int32_t(sums.size()), count, offset, out.data());
        for (size_t k = 0; k < sums.size(); ++k) {
          const float expected = RMSValue(sums[k], count, offset);
          // A NaN may differ here in sign or payload between forms; everything else must match in
          // its bits, signed zeros included.
          EXPECT_TRUE(SameBits(expected, out[k]) || (std::isnan(expected) && std::isnan(out[k])))
              << "sum " << sums[k] << " count " << count << " offset " << offset;
        }
      }
    }
  }
}

TEST(SumWholeWindows, EachWindowAsASquareSumOfItsOwn) {
  for (int32_t n : {1, 2, 4, 5, 100}) {
    for (int32_t windows : {1, 3, 4, 5, 9}) {
      // The windows lie back to back, window w starting at w * n. Counts of 3, 4, 5 and 9 fall on
      // and around multiples of four.
      const std::vector<float> x = Signal(size_t(n * windows), uint32_t(n + windows), 10);
      std::vector<double> sums(static_cast<size_t>(windows));
      SumWholeWindows(x.data(), n, windows, 0.375, sums.data());
      for (int32_t w = 0; w < windows; ++w) {
        SquareSum one(0.375);
        one.Push(std::span(x).subspan(size_t(w * n), size_t(n)));
        // Equality lets 0.0 match -0.0, and NaN needs its own clause because it never equals
        // itself.
        EXPECT_TRUE(one.sum() == sums[size_t(w)] ||
                    (std::isnan(one.sum()) && std::isnan(sums[size_t(w)])))
            << "n " << n << " window " << w << " of " << windows;
      }
    }
  }
}

TEST(FiniteRunLength, CountsUpToTheFirstNaNOrInfinity) {
  // The largest and smallest magnitudes a float can hold are still finite and must be counted, as
  // must -0.0. The count equals the index of the first non-finite sample, or the whole length.
  const float big = std::numeric_limits<float>::max();
  const float tiny = std::numeric_limits<float>::denorm_min();
  struct Case {
    std::vector<float> x;
    int32_t expected;
  } cases[] = {
      {{}, 0},
      {{kNaN}, 0},
      {{1, 2, 3, 4, 5, 6, 7}, 7},
      {{big, -big, tiny, -0.0f, 1, 2, 3, -kInf}, 7},
      {{1, 2, 3, 4, 5, kInf, 7, kNaN}, 5},
      {{1, 2, 3, 4, 5, 6, 7, 8, -kNaN}, 8},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FiniteRunLength(c.x.data(), int32_t(c.x.size())), c.expected) << "of " << c.x.size();
  }
}

// A sampling session of x through a ring of n, in runs of the given lengths (cycled); in place:
// the outputs written over the samples, as when a channel's source is its own output.
std::vector<float> RingOver(const std::vector<float>& x, int32_t n, double offset, bool blockMode,
                            const std::vector<size_t>& runs, bool inPlace = false) {
  std::vector<float> slots(static_cast<size_t>(n));
  // Only the slots and this state outlive a run. Each run builds a new ring from them, so whatever
  // the next run needs has to be in one or the other.
  RingState state;
  std::vector<float> out(x.size());
  // Copied so that an in-place session overwrites this and leaves the caller's x intact for the
  // comparisons.
  std::vector<float> samples = x;
  for (size_t at = 0, r = 0; at < x.size(); ++r) {
    const size_t length = std::min(runs[r % runs.size()], x.size() - at);
    RMSRing ring(slots, offset, blockMode, state);
    // In place, the output span is the input span itself, so a sample overwritten before it is
    // read would change later values.
    std::span<float> to = std::span(inPlace ? samples : out).subspan(at, length);
    ring.Push(std::span(samples).subspan(at, length), to);
    state = ring.state();
    at += length;
  }
  return inPlace ? samples : out;
}

TEST(RMSRing, SessionsAgreeWithFreshSumsWhateverTheirRuns) {
  struct Case {
    const char* why;
    int32_t n;
    double offset;
    bool blockMode;
    int nonFinite;
  } cases[] = {
      {"one-sample window", 1, 0.5, false, 10},
      {"moving 4, NaN and infinities", 4, 0.0, false, 20},
      {"block 4, NaN and infinities", 4, 0.0, true, 20},
      {"moving 100 with offset", 100, -1.5, false, 2},
      {"block 100 with offset", 100, -1.5, true, 2},
      {"moving 1000 over finite data", 1000, 0.0, false, 0},
      {"block 700 over finite data", 700, 0.0, true, 0},
  };
  for (const Case& c : cases) {
    const std::vector<float> x = Signal(30000, uint32_t(c.n + c.nonFinite), c.nonFinite);
    // Runs of one sample are the baseline; every other split, in place or not, must reproduce its
    // bits.
    const std::vector<float> single = RingOver(x, c.n, c.offset, c.blockMode, {1});
    for (bool inPlace : {false, true}) {
      // Runs of 3000 exceed every window here, so one push goes round the whole ring. The mixed
      // lengths add up to 1769, which is odd, so each cycle begins at another place in a window of
      // 4.
      for (const std::vector<size_t>& runs :
           {std::vector<size_t>{3000}, std::vector<size_t>{1, 255, 256, 257, 1000}}) {
        const std::vector<float> out = RingOver(x, c.n, c.offset, c.blockMode, runs, inPlace);
        for (size_t t = 0; t < x.size(); ++t) {
          ASSERT_TRUE(SameBits(single[t], out[t]))
              << c.why << ", sample " << t << (inPlace ? ", in place" : "");
        }
      }
    }
    for (size_t t = 0; t < x.size(); t += 1 + t / 100) {
      // In block mode with n = 4, sample 9 shows the window ending at 10 / 4 * 4 - 1 = 7, samples
      // 4 to 7. Sample 2 comes before the first window completes and shows samples 0 to 2.
      int64_t last = int64_t(t);
      // Block mode shows the growing window, then the last completed one.
      if (c.blockMode && t + 1 >= size_t(c.n)) last = int64_t((t + 1) / size_t(c.n) * c.n) - 1;
      const int64_t from = std::max<int64_t>(0, last - c.n + 1);
      ASSERT_TRUE(Agrees(Fresh(x, from, last, c.offset), single[t])) << c.why << ", sample " << t;
    }
  }
}

}  // namespace
