// Block-mode sampling with windows of four samples, four windows at a time (AVX2): one vector
// holds the same sample of four windows, so that the steps within a window and the squared
// deviations of each window are vertical operations, one per sample for the four windows.
//
// The running sum is forecast as in FourBlockLanes::Take, over sixteen samples: each window's
// totals of in - old from its start, and before them the totals of the windows before it in the
// group. Each sample's step is then taken from the forecast before it and must give its bits;
// then the forecasts are the sums that the steps one at a time give. A group is taken only when
// every step holds and every sum is finite, and otherwise nothing of it is changed.
#pragma once

#include <immintrin.h>

#include <algorithm>
#include <cstdint>

#include "framework/vector_forms.h"
#include "noise/block_sampling_lanes.h"

#if RMSNOISE_AVX2_FORMS

struct WindowGroups {
  static constexpr int32_t kSamples = 16;

  // Takes groups of four windows from in on, at most groups of them, while the ring holds the
  // window before them and sum is the running sum: each window taken reads the one before it,
  // whose mean is the sum then over 4. Their values are written as CompletedWindows shows them,
  // from the last sample of the window before the groups, out[0], on; the deviations of a run
  // of groups are summed before their values are formed, so that no division or square root
  // holds up the sums. Answers the groups taken; then sum is the running sum, the ring holds
  // the last window taken, deviations are those of the last window read and shown is its
  // value, written out last.
  template <bool kPower>
  RMSNOISE_AVX2 static int32_t Take(float* ring, const float* in, int32_t groups, double scale,
                                    double& sum, double& deviations, float& shown, float* out) {
    constexpr int32_t kRun = 16;
    int32_t taken = 0;
    while (taken < groups) {
      double squares[4 * kRun];
      const int32_t run = std::min(kRun, groups - taken);
      const int32_t done = Sum(ring, in + kSamples * taken, run, sum, squares);
      if (done == 0) break;
      Show<kPower>(squares, done, scale, out + kSamples * taken);
      taken += done;
      deviations = squares[4 * done - 1];
      shown = out[kSamples * taken - 1];
      if (done < run) break;
    }
    return taken;
  }

 private:
  // The samples leaving: the same slot of the window before each, lane 3 of before for the
  // first.
  RMSNOISE_AVX2 static __m128 Leaving(__m128 entering, __m128 before) {
    return _mm_castsi128_ps(
        _mm_alignr_epi8(_mm_castps_si128(entering), _mm_castps_si128(before), 12));
  }

  // Whether the step from the forecast before gives the forecast's bits.
  RMSNOISE_AVX2 static __m256i Holds(__m256d a, __m256d before, __m256d b, __m256d forecast) {
    const __m256d step = _mm256_sub_pd(_mm256_add_pd(a, before), b);
    return _mm256_cmpeq_epi64(_mm256_castpd_si256(step), _mm256_castpd_si256(forecast));
  }

  RMSNOISE_AVX2 static __m256d Square(__m256d mean, __m256d b) {
    const __m256d d = _mm256_sub_pd(b, mean);
    return _mm256_mul_pd(d, d);
  }

  // The sums of Take: the squared deviations of each window read go to deviations, four a
  // group. Answers the groups taken, with sum and the ring moved on over them.
  RMSNOISE_AVX2 static int32_t Sum(float* ring, const float* in, int32_t groups, double& sum,
                                   double* deviations) {
    const __m256d zero = _mm256_setzero_pd();
    const __m256d quarter = _mm256_set1_pd(0.25);
    // Lane 3 of before_j: sample j of the window before the group.
    __m128 before0 = _mm_set1_ps(ring[0]);
    __m128 before1 = _mm_set1_ps(ring[1]);
    __m128 before2 = _mm_set1_ps(ring[2]);
    __m128 before3 = _mm_set1_ps(ring[3]);
    __m256d start = _mm256_set1_pd(sum);
    int32_t g = 0;
    for (; g < groups; ++g) {
      const float* x = in + 16 * g;
      __m128 s0 = _mm_loadu_ps(x);
      __m128 s1 = _mm_loadu_ps(x + 4);
      __m128 s2 = _mm_loadu_ps(x + 8);
      __m128 s3 = _mm_loadu_ps(x + 12);
      _MM_TRANSPOSE4_PS(s0, s1, s2, s3);
      const __m256d a0 = _mm256_cvtps_pd(s0);
      const __m256d a1 = _mm256_cvtps_pd(s1);
      const __m256d a2 = _mm256_cvtps_pd(s2);
      const __m256d a3 = _mm256_cvtps_pd(s3);
      const __m256d b0 = _mm256_cvtps_pd(Leaving(s0, before0));
      const __m256d b1 = _mm256_cvtps_pd(Leaving(s1, before1));
      const __m256d b2 = _mm256_cvtps_pd(Leaving(s2, before2));
      const __m256d b3 = _mm256_cvtps_pd(Leaving(s3, before3));
      // Each window's totals of in - old up to each of its samples.
      const __m256d p0 = _mm256_sub_pd(a0, b0);
      const __m256d p1 = _mm256_add_pd(p0, _mm256_sub_pd(a1, b1));
      const __m256d p2 = _mm256_add_pd(p1, _mm256_sub_pd(a2, b2));
      const __m256d p3 = _mm256_add_pd(p2, _mm256_sub_pd(a3, b3));
      // The totals of the windows before each: (0, t0, t0 + t1, (t1 + t2) + t0).
      const __m256d pairs =
          _mm256_add_pd(p3, _mm256_blend_pd(_mm256_permute4x64_pd(p3, 0x90), zero, 0x1));
      const __m256d totals = _mm256_add_pd(pairs, _mm256_permute2f128_pd(pairs, pairs, 0x08));
      const __m256d base =
          _mm256_add_pd(start, _mm256_blend_pd(_mm256_permute4x64_pd(totals, 0x90), zero, 0x1));
      const __m256d f0 = _mm256_add_pd(base, p0);
      const __m256d f1 = _mm256_add_pd(base, p1);
      const __m256d f2 = _mm256_add_pd(base, p2);
      const __m256d f3 = _mm256_add_pd(base, p3);
      // The sum before each window: the sum of the window it reads.
      const __m256d ends = _mm256_blend_pd(_mm256_permute4x64_pd(f3, 0x90), start, 0x1);
      const __m256i all =
          _mm256_and_si256(_mm256_and_si256(Holds(a0, ends, b0, f0), Holds(a1, f0, b1, f1)),
                           _mm256_and_si256(Holds(a2, f1, b2, f2), Holds(a3, f2, b3, f3)));
      // x - x is 0 for finite x alone.
      const __m256d finite = _mm256_cmp_pd(_mm256_sub_pd(f3, f3), zero, _CMP_EQ_OQ);
      if (_mm256_movemask_pd(_mm256_and_pd(_mm256_castsi256_pd(all), finite)) != 0xF) break;
      const __m256d mean = _mm256_mul_pd(ends, quarter);  // the same bits as ends / 4
      __m256d squares = _mm256_add_pd(zero, Square(mean, b0));
      squares = _mm256_add_pd(squares, Square(mean, b1));
      squares = _mm256_add_pd(squares, Square(mean, b2));
      squares = _mm256_add_pd(squares, Square(mean, b3));
      _mm256_storeu_pd(deviations + 4 * g, squares);
      start = _mm256_permute4x64_pd(f3, 0xFF);
      before0 = s0;
      before1 = s1;
      before2 = s2;
      before3 = s3;
    }
    if (g > 0) {
      _mm_storeu_ps(ring, _mm_loadu_ps(in + 16 * g - 4));
      sum = _mm256_cvtsd_f64(start);
    }
    return g;
  }

  // The values of groups of four windows from their deviations, each written four times.
  template <bool kPower>
  RMSNOISE_AVX2 static void Show(const double* deviations, int32_t groups, double scale,
                                 float* out) {
    const __m256d four = _mm256_set1_pd(4.0);
    const __m256i firstTwo = _mm256_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1);
    const __m256i lastTwo = _mm256_setr_epi32(2, 2, 2, 2, 3, 3, 3, 3);
    for (int32_t g = 0; g < groups; ++g) {
      const __m128 values =
          FourBlockLanes::ValuesOf<kPower>(_mm256_loadu_pd(deviations + 4 * g), four, scale);
      const __m256 wide = _mm256_castps128_ps256(values);
      _mm256_storeu_ps(out + 16 * g, _mm256_permutevar8x32_ps(wide, firstTwo));
      _mm256_storeu_ps(out + 16 * g + 8, _mm256_permutevar8x32_ps(wide, lastTwo));
    }
  }
};

#endif
