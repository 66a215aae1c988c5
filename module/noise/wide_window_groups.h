// Block-mode sampling with windows of four samples, eight windows at a time (AVX-512): the
// groups of window_groups.h twice as wide, one vector holding the same sample of eight windows.
// The same steps, forecasts and checks, lane for lane.
#pragma once

#include <immintrin.h>

#include <algorithm>
#include <cstdint>

#include "framework/module_constants.h"
#include "framework/vector_forms.h"

#if RMSNOISE_AVX512_FORMS

#if defined(__GNUC__) && !defined(__clang__)
// GCC 12.2 takes the undefined operands inside its own AVX-512 intrinsics for uninitialised
// values.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
struct WideWindowGroups {
  static constexpr int32_t kSamples = 32;

  // As WindowGroups::Take, eight windows a group.
  template <bool kPower>
  RMSNOISE_AVX512 static int32_t Take(float* ring, const float* in, int32_t groups, double scale,
                                      double& sum, double& deviations, float& shown, float* out) {
    constexpr int32_t kRun = 8;
    int32_t taken = 0;
    while (taken < groups) {
      double squares[8 * kRun];
      const int32_t run = std::min(kRun, groups - taken);
      const int32_t done = Sum(ring, in + kSamples * taken, run, sum, squares);
      // Nothing was taken, so deviations and shown keep the values they came in with.
      if (done == 0) break;
      Show<kPower>(squares, done, scale, out + kSamples * taken);
      taken += done;
      // Lane 7 of the last group taken is the latest window read: with done = 8 it is squares[63].
      deviations = squares[8 * done - 1];
      shown = out[kSamples * taken - 1];
      // A short run means that a group failed its checks. Sum left the ring and sum as they were
      // before that group, so trying it again here would only fail again.
      if (done < run) break;
    }
    return taken;
  }

 private:
  // Sample j of each window of the 32 samples low, high.
  template <int j>
  RMSNOISE_AVX512 static __m256 Slot(__m512 low, __m512 high) {
    // An index of 16 or more picks from high. For j = 1 the lanes are 1, 5, 9 and 13 of low, then
    // 1, 5, 9 and 13 of high; the eight zeros fill the half that the cast drops.
    const __m512i index = _mm512_setr_epi32(j, j + 4, j + 8, j + 12, j + 16, j + 20, j + 24, j + 28,
                                            0, 0, 0, 0, 0, 0, 0, 0);
    return _mm512_castps512_ps256(_mm512_permutex2var_ps(low, index, high));
  }

  // The samples leaving: the same slot of the window before each, lane 7 of before for the
  // first.
  RMSNOISE_AVX512 static __m256 Leaving(__m256 entering, __m256 before) {
    // Lane 0 becomes lane 7 of before, and lanes 1 to 7 become lanes 0 to 6 of entering.
    return _mm256_castsi256_ps(
        _mm256_alignr_epi32(_mm256_castps_si256(entering), _mm256_castps_si256(before), 7));
  }

  // Lanes k on of v moved up k lanes, the lanes below them 0.
  template <int kLanes>
  RMSNOISE_AVX512 static __m512d Up(__m512d v) {
    return _mm512_castsi512_pd(
        _mm512_alignr_epi64(_mm512_castpd_si512(v), _mm512_setzero_si512(), 8 - kLanes));
  }

  // The step is taken in the order (a + before) - b, since another order may round differently.
  // The comparison is of bits, so 0.0 and -0.0 differ while two NaNs of the same bits agree; that
  // is why Sum tests for finite sums separately.
  RMSNOISE_AVX512 static __mmask8 Holds(__m512d a, __m512d before, __m512d b, __m512d forecast) {
    const __m512d step = _mm512_sub_pd(_mm512_add_pd(a, before), b);
    return _mm512_cmpeq_epi64_mask(_mm512_castpd_si512(step), _mm512_castpd_si512(forecast));
  }

  RMSNOISE_AVX512 static __m512d Square(__m512d mean, __m512d b) {
    const __m512d d = _mm512_sub_pd(b, mean);
    return _mm512_mul_pd(d, d);
  }

  // As WindowGroups::Sum, eight deviations a group.
  RMSNOISE_AVX512 static int32_t Sum(float* ring, const float* in, int32_t groups, double& sum,
                                     double* deviations) {
    const __m512d zero = _mm512_setzero_pd();
    const __m512d quarter = _mm512_set1_pd(0.25);
    const __m512i lastLane = _mm512_set1_epi64(7);
    // Leaving reads lane 7 alone, so filling every lane serves the first group as s0 to s3 serve
    // the later ones.
    __m256 before0 = _mm256_set1_ps(ring[0]);
    __m256 before1 = _mm256_set1_ps(ring[1]);
    __m256 before2 = _mm256_set1_ps(ring[2]);
    __m256 before3 = _mm256_set1_ps(ring[3]);
    __m512d start = _mm512_set1_pd(sum);
    int32_t g = 0;
    for (; g < groups; ++g) {
      const float* x = in + kSamples * g;
      const __m512 low = _mm512_loadu_ps(x);
      const __m512 high = _mm512_loadu_ps(x + 16);
      const __m256 s0 = Slot<0>(low, high);
      const __m256 s1 = Slot<1>(low, high);
      const __m256 s2 = Slot<2>(low, high);
      const __m256 s3 = Slot<3>(low, high);
      const __m512d a0 = _mm512_cvtps_pd(s0);
      const __m512d a1 = _mm512_cvtps_pd(s1);
      const __m512d a2 = _mm512_cvtps_pd(s2);
      const __m512d a3 = _mm512_cvtps_pd(s3);
      const __m512d b0 = _mm512_cvtps_pd(Leaving(s0, before0));
      const __m512d b1 = _mm512_cvtps_pd(Leaving(s1, before1));
      const __m512d b2 = _mm512_cvtps_pd(Leaving(s2, before2));
      const __m512d b3 = _mm512_cvtps_pd(Leaving(s3, before3));
      const __m512d p0 = _mm512_sub_pd(a0, b0);
      const __m512d p1 = _mm512_add_pd(p0, _mm512_sub_pd(a1, b1));
      const __m512d p2 = _mm512_add_pd(p1, _mm512_sub_pd(a2, b2));
      const __m512d p3 = _mm512_add_pd(p2, _mm512_sub_pd(a3, b3));
      // The totals of the windows before each, by doubling steps.
      const __m512d ones = _mm512_add_pd(p3, Up<1>(p3));
      // If every window's total were 1, ones would be 1, 2, 2, 2, 2, 2, 2, 2, twos 1, 2, 3, 4, 4,
      // 4, 4, 4 and totals 1 to 8. Moved up one lane, base then adds 0 to 7 to start, which leaves
      // out each window's own total.
      const __m512d twos = _mm512_add_pd(ones, Up<2>(ones));
      const __m512d totals = _mm512_add_pd(twos, Up<4>(twos));
      const __m512d base = _mm512_add_pd(start, Up<1>(totals));
      const __m512d f0 = _mm512_add_pd(base, p0);
      const __m512d f1 = _mm512_add_pd(base, p1);
      const __m512d f2 = _mm512_add_pd(base, p2);
      const __m512d f3 = _mm512_add_pd(base, p3);
      // Lane 0 is the sum before the group, and each further lane is the last forecast of the
      // window before it.
      const __m512d ends = _mm512_castsi512_pd(
          _mm512_alignr_epi64(_mm512_castpd_si512(f3), _mm512_castpd_si512(start), 7));
      // The forecasts add in another order than single steps do, so they may round differently.
      // Lane 0 starts from the true sum; if each step reproduces the next forecast, every forecast
      // in turn is the true sum, through all 32 samples.
      const __mmask8 all = Holds(a0, ends, b0, f0) & Holds(a1, f0, b1, f1) & Holds(a2, f1, b2, f2) &
                           Holds(a3, f2, b3, f3);
      // Testing f3 is enough: once a sum is NaN or infinite, the steps after it in the window
      // cannot make it finite again.
      const __mmask8 finite = _mm512_cmp_pd_mask(_mm512_sub_pd(f3, f3), zero, _CMP_EQ_OQ);
      // Leaving before anything is stored keeps start, and with it sum and the ring, at the end of
      // the last group that held.
      if ((all & finite) != 0xFF) break;
      // The mean belongs to the window that is leaving, b0 to b3, and not to the one entering. For
      // 1, 2, 3, 4 ends is 10, the mean 2.5 and the squares 2.25 + 0.25 + 0.25 + 2.25 = 5.
      const __m512d mean = _mm512_mul_pd(ends, quarter);
      __m512d squares = _mm512_add_pd(zero, Square(mean, b0));
      squares = _mm512_add_pd(squares, Square(mean, b1));
      squares = _mm512_add_pd(squares, Square(mean, b2));
      squares = _mm512_add_pd(squares, Square(mean, b3));
      _mm512_storeu_pd(deviations + 8 * g, squares);
      // Every lane gets the sum after the eighth window, since base needs it in all lanes and ends
      // takes it from lane 7.
      start = _mm512_permutexvar_pd(lastLane, f3);
      before0 = s0;
      before1 = s1;
      before2 = s2;
      before3 = s3;
    }
    if (g > 0) {
      // The last four samples of the last group taken, in[60] to in[63] for g = 2. Without the
      // test of g this would read before in.
      _mm_storeu_ps(ring, _mm_loadu_ps(in + kSamples * g - 4));
      sum = _mm512_cvtsd_f64(start);
    }
    return g;
  }

  template <bool kPower>
  RMSNOISE_AVX512 static void Show(const double* deviations, int32_t groups, double scale,
                                   float* out) {
    const __m512d count = _mm512_set1_pd(4.0);
    const __m512i firstFour = _mm512_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3);
    const __m512i lastFour = _mm512_setr_epi32(4, 4, 4, 4, 5, 5, 5, 5, 6, 6, 6, 6, 7, 7, 7, 7);
    for (int32_t g = 0; g < groups; ++g) {
      const __m512d s = _mm512_loadu_pd(deviations + 8 * g);
      __m512d v;
      if constexpr (kPower) {
        v = _mm512_div_pd(_mm512_mul_pd(s, _mm512_set1_pd(scale)),
                          _mm512_mul_pd(count, _mm512_set1_pd(kPos125Over128)));
      } else {
        // Deviations of 5 with a scale of 1 give sqrt(5 / 4), about 1.118.
        v = _mm512_mul_pd(_mm512_sqrt_pd(_mm512_div_pd(s, count)), _mm512_set1_pd(scale));
      }
      // Sums of squares are never negative: no value is set to 0 for one.
      const __m512 values = _mm512_castps256_ps512(_mm512_cvtpd_ps(v));
      // The upper half of values is undefined after the cast, so both index vectors stay within
      // lanes 0 to 7. Lane w fills the four outputs from 4 * w on in the group.
      _mm512_storeu_ps(out + kSamples * g, _mm512_permutexvar_ps(firstFour, values));
      _mm512_storeu_ps(out + kSamples * g + 16, _mm512_permutexvar_ps(lastFour, values));
    }
  }
};
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#endif
