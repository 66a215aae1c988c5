// Block-mode sampling several samples or windows at a time: two lanes with SSE2 (every x86
// build), four with AVX2 (x86-64, chosen at run time; framework/vector_forms.h).
//
// The running sum. Each step of the sum is sum = (in + sum) - old, two roundings that chain every
// sample to the one before. The lanes forecast the sums after each sample of a vector at once, from
// the differences in - old added up across the lanes, and then take every lane's own step from the
// forecast of the lane before it. A forecast is kept only when each lane's step gives its bits
// exactly: then the forecasts are the sums that the steps one at a time give, and only one
// addition per vector lies on the chain from sum to sum. Where the two ways round differently
// (or meet a NaN), nothing of the vector is taken and the caller steps one sample at a time.
//
// The values of completed windows: the divisions, square roots, products and conversions to
// float are correctly rounded whatever the width, and a negative sum's lane is set to 0 after,
// so each lane gives the bits of NoiseValueForm.
#pragma once

#include <immintrin.h>

#include <cstdint>

#include "framework/module_constants.h"
#include "framework/vector_forms.h"

struct TwoBlockLanes {
  static constexpr int32_t kWidth = 2;

  // Takes in[0..1] into sum over slots[0..1], which then hold them; with kReading, also adds
  // the squared deviations of the slots' old contents from mean to squares, in slot order.
  // False, with nothing changed, when a forecast misses.
  template <bool kReading>
  static bool Take(float* slots, const float* in, double& sum, double mean, double& squares) {
    const __m128d a = _mm_cvtps_pd(LoadTwo(in));
    const __m128d b = _mm_cvtps_pd(LoadTwo(slots));
    const __m128d c = _mm_sub_pd(a, b);
    // (c0, c0 + c1)
    const __m128d total = _mm_add_pd(c, _mm_unpacklo_pd(_mm_setzero_pd(), c));
    const __m128d forecast = _mm_add_pd(_mm_set1_pd(sum), total);
    const __m128d before = _mm_unpacklo_pd(_mm_set_sd(sum), forecast);
    const __m128d steps = _mm_sub_pd(_mm_add_pd(a, before), b);
    const __m128i same = _mm_cmpeq_epi32(_mm_castpd_si128(steps), _mm_castpd_si128(forecast));
    if (_mm_movemask_epi8(same) != 0xFFFF) return false;
    if constexpr (kReading) {
      const __m128d d = _mm_sub_pd(b, _mm_set1_pd(mean));
      const __m128d q = _mm_mul_pd(d, d);
      squares += _mm_cvtsd_f64(q);
      squares += _mm_cvtsd_f64(_mm_unpackhi_pd(q, q));
    }
    _mm_storel_epi64(reinterpret_cast<__m128i*>(slots),
                     _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in)));
    // The same addition as the last lane's forecast.
    sum += _mm_cvtsd_f64(_mm_unpackhi_pd(total, total));
    return true;
  }

  // out[0..1] for sums[0..1] over counts[0..1] samples, with the factor scale.
  template <bool kPower>
  static void Values(const double* sums, const double* counts, double scale, float* out) {
    const __m128d s = _mm_loadu_pd(sums);
    const __m128d c = _mm_loadu_pd(counts);
    __m128d v;
    if constexpr (kPower) {
      v = _mm_div_pd(_mm_mul_pd(s, _mm_set1_pd(scale)), _mm_mul_pd(c, _mm_set1_pd(kPos125Over128)));
    } else {
      v = _mm_mul_pd(_mm_sqrt_pd(_mm_div_pd(s, c)), _mm_set1_pd(scale));
    }
    const __m128 negative = _mm_castpd_ps(_mm_cmplt_pd(s, _mm_setzero_pd()));
    // The low half of each double lane's mask, for the float lanes.
    const __m128 zeroed = _mm_shuffle_ps(negative, negative, _MM_SHUFFLE(2, 0, 2, 0));
    const __m128 values = _mm_andnot_ps(zeroed, _mm_cvtpd_ps(v));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_castps_si128(values));
  }

 private:
  static __m128 LoadTwo(const float* p) {
    return _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
  }
};

#if RMSNOISE_AVX2_FORMS
struct FourBlockLanes {
  static constexpr int32_t kWidth = 4;

  template <bool kReading>
  RMSNOISE_AVX2 static bool Take(float* slots, const float* in, double& sum, double mean,
                                 double& squares) {
    const __m128 entering = _mm_loadu_ps(in);
    const __m256d a = _mm256_cvtps_pd(entering);
    const __m256d b = _mm256_cvtps_pd(_mm_loadu_ps(slots));
    const __m256d c = _mm256_sub_pd(a, b);
    const __m256d zero = _mm256_setzero_pd();
    // (c0, c0 + c1, c1 + c2, c2 + c3), then the totals of the first one to four lanes.
    const __m256d pairs =
        _mm256_add_pd(c, _mm256_blend_pd(_mm256_permute4x64_pd(c, 0x90), zero, 0x1));
    const __m256d total = _mm256_add_pd(pairs, _mm256_permute2f128_pd(pairs, pairs, 0x08));
    const __m256d start = _mm256_set1_pd(sum);
    const __m256d forecast = _mm256_add_pd(start, total);
    const __m256d before = _mm256_blend_pd(_mm256_permute4x64_pd(forecast, 0x90), start, 0x1);
    const __m256d steps = _mm256_sub_pd(_mm256_add_pd(a, before), b);
    const __m256i same =
        _mm256_cmpeq_epi64(_mm256_castpd_si256(steps), _mm256_castpd_si256(forecast));
    if (_mm256_movemask_pd(_mm256_castsi256_pd(same)) != 0xF) return false;
    if constexpr (kReading) {
      const __m256d d = _mm256_sub_pd(b, _mm256_set1_pd(mean));
      const __m256d q = _mm256_mul_pd(d, d);
      const __m128d low = _mm256_castpd256_pd128(q);
      const __m128d high = _mm256_extractf128_pd(q, 1);
      squares += _mm_cvtsd_f64(low);
      squares += _mm_cvtsd_f64(_mm_unpackhi_pd(low, low));
      squares += _mm_cvtsd_f64(high);
      squares += _mm_cvtsd_f64(_mm_unpackhi_pd(high, high));
    }
    _mm_storeu_ps(slots, entering);
    const __m128d last = _mm256_extractf128_pd(total, 1);
    sum += _mm_cvtsd_f64(_mm_unpackhi_pd(last, last));
    return true;
  }

  template <bool kPower>
  RMSNOISE_AVX2 static void Values(const double* sums, const double* counts, double scale,
                                   float* out) {
    _mm_storeu_ps(out, ValuesOf<kPower>(_mm256_loadu_pd(sums), _mm256_loadu_pd(counts), scale));
  }

  // The values of the sums s over the counts c, with the factor scale.
  template <bool kPower>
  RMSNOISE_AVX2 static __m128 ValuesOf(__m256d s, __m256d c, double scale) {
    __m256d v;
    if constexpr (kPower) {
      v = _mm256_div_pd(_mm256_mul_pd(s, _mm256_set1_pd(scale)),
                        _mm256_mul_pd(c, _mm256_set1_pd(kPos125Over128)));
    } else {
      v = _mm256_mul_pd(_mm256_sqrt_pd(_mm256_div_pd(s, c)), _mm256_set1_pd(scale));
    }
    const __m256d negative = _mm256_cmp_pd(s, _mm256_setzero_pd(), _CMP_LT_OQ);
    const __m128 low = _mm_castpd_ps(_mm256_castpd256_pd128(negative));
    const __m128 high = _mm_castpd_ps(_mm256_extractf128_pd(negative, 1));
    const __m128 zeroed = _mm_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0));
    return _mm_andnot_ps(zeroed, _mm256_cvtpd_ps(v));
  }
};
#endif
