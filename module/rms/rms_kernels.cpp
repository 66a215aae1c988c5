#include "rms/rms_kernels.h"

#include <emmintrin.h>
#if RMSNOISE_AVX2_FORMS
#include <immintrin.h>
#endif

#include <algorithm>
#include <cmath>

#include "rms/rms_value.h"

namespace {

// Outputs per chunk of a moving run: the sums of a chunk are formed while the divisions and
// square roots of the one before are still in flight.
constexpr int32_t kChunk = 16;

// The running sum over one chunk, each step's sum kept in sums.
inline double ChainSums(const float* leaving, const float* entering, int32_t length, double sum,
                        double offset, double* sums) {
  for (int32_t k = 0; k < length; ++k) {
    const double in = double(entering[k]) + offset;
    const double out = double(leaving[k]) + offset;
    // Each step needs the sum before it, so this loop stays scalar. With offset 0, a sum of 25, 3
    // entering and 4 leaving give 9 + 25 - 16 = 18. The grouping fixes the rounding, so keep it
    // the same as in MoveSquareSum.
    sum = (in * in + sum) - out * out;
    sums[k] = sum;
  }
  return sum;
}

// RMSValue two at a time: the same division, square root, subtraction and rounding to float;
// a negative sum gives +0.
inline void ShowTwoAtATime(const double* sums, int32_t length, int32_t count, double offset,
                           float* out) {
  const __m128d divisor = _mm_set1_pd(double(count));
  const __m128d magnitude = _mm_set1_pd(std::fabs(offset));
  const __m128d zero = _mm_setzero_pd();
  int32_t k = 0;
  for (; k + 2 <= length; k += 2) {
    const __m128d s = _mm_loadu_pd(sums + k);
    const __m128d v = _mm_sub_pd(_mm_sqrt_pd(_mm_div_pd(s, divisor)), magnitude);
    const __m128 f = _mm_cvtpd_ps(_mm_andnot_pd(_mm_cmplt_pd(s, zero), v));
    _mm_storel_pi(reinterpret_cast<__m64*>(out + k), f);
  }
  for (; k < length; ++k) out[k] = RMSValue(sums[k], count, offset);
}

#if RMSNOISE_AVX2_FORMS
// RMSValue of four sums held in a register, over the count as `divisor` and the offset's
// magnitude as `magnitude`.
RMSNOISE_AVX2 inline __m128 FourValues(__m256d sums, __m256d divisor, __m256d magnitude) {
  const __m256d v = _mm256_sub_pd(_mm256_sqrt_pd(_mm256_div_pd(sums, divisor)), magnitude);
  const __m256d negative = _mm256_cmp_pd(sums, _mm256_setzero_pd(), _CMP_LT_OQ);
  return _mm256_cvtpd_ps(_mm256_andnot_pd(negative, v));
}

// RMSValue four at a time.
RMSNOISE_AVX2 inline void ShowFourAtATime(const double* sums, int32_t length, int32_t count,
                                          double offset, float* out) {
  const __m256d divisor = _mm256_set1_pd(double(count));
  const __m256d magnitude = _mm256_set1_pd(std::fabs(offset));
  int32_t k = 0;
  for (; k + 4 <= length; k += 4) {
    _mm_storeu_ps(out + k, FourValues(_mm256_loadu_pd(sums + k), divisor, magnitude));
  }
  for (; k < length; ++k) out[k] = RMSValue(sums[k], count, offset);
}
#endif

}  // namespace

void ShowRMSSSE2(const double* sums, int32_t length, int32_t count, double offset, float* out) {
  ShowTwoAtATime(sums, length, count, offset, out);
}

double MoveShowingRMSSSE2(const float* leaving, const float* entering, int32_t length, double sum,
                          int32_t count, double offset, float* out) {
  double sums[kChunk];
  for (int32_t k0 = 0; k0 < length; k0 += kChunk) {
    // Never more than sums can hold: a length of 40 goes as 16, 16 and 8.
    const int32_t m = std::min(kChunk, length - k0);
    // The sum passes from chunk to chunk as an unrounded double, so chunk borders do not affect
    // it.
    sum = ChainSums(leaving + k0, entering + k0, m, sum, offset, sums);
    ShowTwoAtATime(sums, m, count, offset, out + k0);
  }
  return sum;
}

#if RMSNOISE_AVX2_FORMS
RMSNOISE_AVX2 void ShowRMSAVX2(const double* sums, int32_t length, int32_t count, double offset,
                               float* out) {
  ShowFourAtATime(sums, length, count, offset, out);
}

RMSNOISE_AVX2 double MoveShowingRMSAVX2(const float* leaving, const float* entering, int32_t length,
                                        double sum, int32_t count, double offset, float* out) {
  const __m256d shift = _mm256_set1_pd(offset);
  const __m256d divisor = _mm256_set1_pd(double(count));
  const __m256d magnitude = _mm256_set1_pd(std::fabs(offset));
  __m128d s = _mm_set_sd(sum);
  int32_t k = 0;
  // Four steps at a time: the squares in lanes, the running sum through the low lane of a
  // register, and its four values gathered in registers (a vector load of just-stored sums
  // would wait for the stores to reach the cache).
  for (; k + 4 <= length; k += 4) {
    const __m256d in = _mm256_add_pd(_mm256_cvtps_pd(_mm_loadu_ps(entering + k)), shift);
    const __m256d gone = _mm256_add_pd(_mm256_cvtps_pd(_mm_loadu_ps(leaving + k)), shift);
    const __m256d in2 = _mm256_mul_pd(in, in);
    const __m256d gone2 = _mm256_mul_pd(gone, gone);
    const __m128d inLow = _mm256_castpd256_pd128(in2);
    const __m128d inHigh = _mm256_extractf128_pd(in2, 1);
    const __m128d goneLow = _mm256_castpd256_pd128(gone2);
    const __m128d goneHigh = _mm256_extractf128_pd(gone2, 1);
    // (in² + sum) − out², with in² as the first operand as in the plain step.
    const __m128d s0 = _mm_sub_sd(_mm_add_sd(inLow, s), goneLow);
    const __m128d s1 = _mm_sub_sd(_mm_add_sd(_mm_unpackhi_pd(inLow, inLow), s0),
                                  _mm_unpackhi_pd(goneLow, goneLow));
    const __m128d s2 = _mm_sub_sd(_mm_add_sd(inHigh, s1), goneHigh);
    s = _mm_sub_sd(_mm_add_sd(_mm_unpackhi_pd(inHigh, inHigh), s2),
                   _mm_unpackhi_pd(goneHigh, goneHigh));
    const __m256d sums = _mm256_set_m128d(_mm_unpacklo_pd(s2, s), _mm_unpacklo_pd(s0, s1));
    _mm_storeu_ps(out + k, FourValues(sums, divisor, magnitude));
  }
  sum = _mm_cvtsd_f64(s);
  for (; k < length; ++k) {
    const double in = double(entering[k]) + offset;
    const double gone = double(leaving[k]) + offset;
    sum = (in * in + sum) - gone * gone;
    out[k] = RMSValue(sum, count, offset);
  }
  return sum;
}
#endif

ShowRMSForm ShowRMS() {
  // The choice is made at the first call and kept for later ones.
  static const ShowRMSForm form = RMSNOISE_FORM_FOR_PROCESSOR(ShowRMSSSE2, ShowRMSAVX2);
  return form;
}

MoveShowingRMSForm MoveShowingRMS() {
  static const MoveShowingRMSForm form =
      RMSNOISE_FORM_FOR_PROCESSOR(MoveShowingRMSSSE2, MoveShowingRMSAVX2);
  return form;
}

double MoveSquareSum(const float* leaving, const float* entering, int32_t length, double sum,
                     double offset) {
  for (int32_t k = 0; k < length; ++k) {
    const double in = double(entering[k]) + offset;
    const double out = double(leaving[k]) + offset;
    // Same steps as ChainSums without the outputs, so a run can be moved over unshown and then
    // continued with MoveShowingRMS.
    sum = (in * in + sum) - out * out;
  }
  return sum;
}

void SumWholeWindows(const float* x, int32_t n, int32_t windows, double offset, double* sums) {
  int32_t w = 0;
  // Four windows side by side: four chains of additions that do not wait for each other.
  for (; w + 4 <= windows; w += 4) {
    // Widened before multiplying: window 30000 of 100000 samples starts at 3000000000, beyond 32
    // bits.
    const float* a = x + int64_t(w) * n;
    double s[4] = {0.0, 0.0, 0.0, 0.0};
    for (int32_t k = 0; k < n; ++k) {
      for (int m = 0; m < 4; ++m) {
        const double v = double(a[int64_t(m) * n + k]) + offset;
        // Each window keeps its own chain in sample order, as in the single-window loop below, so
        // its sum does not depend on which loop takes it.
        s[m] = v * v + s[m];
      }
    }
    for (int m = 0; m < 4; ++m) sums[w + m] = s[m];
  }
  for (; w < windows; ++w) {
    const float* a = x + int64_t(w) * n;
    double s = 0.0;
    for (int32_t k = 0; k < n; ++k) {
      const double v = double(a[k]) + offset;
      s = v * v + s;
    }
    sums[w] = s;
  }
}

int32_t FiniteRunLength(const float* x, int32_t length) {
  // A float is NaN or infinite when its exponent bits are all set.
  const __m128i exponent = _mm_set1_epi32(0x7F800000);
  int32_t k = 0;
  for (; k + 4 <= length; k += 4) {
    const __m128i bits = _mm_loadu_si128(reinterpret_cast<const __m128i*>(x + k));
    // A matching lane is all ones, and movemask gathers one sign bit per lane, the lowest for
    // x[k].
    const int mask =
        _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(bits, exponent), exponent)));
    // The lowest set bit is the earliest such sample: at k 8, a mask of binary 0100 gives 10.
    if (mask != 0) return k + __builtin_ctz(unsigned(mask));
  }
  for (; k < length; ++k) {
    if (!std::isfinite(x[k])) return k;
  }
  return length;
}
