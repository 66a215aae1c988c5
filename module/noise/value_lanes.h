// Noise values of sums several at a time: two lanes with SSE2 (every x86 build), four with AVX2
// and eight with AVX-512 (x86-64, chosen at run time; framework/vector_forms.h). Square roots,
// products and conversions to float are correctly rounded whatever the width, and a negative sum
// becomes zero while a NaN or a zero of either sign stays as it is, so each lane gives the bits
// that NoiseValuesOver::Of gives.
#pragma once

#include <immintrin.h>

#include <cstdint>

#include "framework/vector_forms.h"

struct TwoLanes {
  static constexpr int32_t kWidth = 2;

  // out[0..1] for sums[0..1]: a negative sum becomes 0, then s * factor for a power, or
  // sqrt(s * factor) * scale for a standard deviation.
  template <bool kPower>
  static void Form(const double* sums, double factor, double scale, float* out) {
    const __m128d v = _mm_loadu_pd(sums);
    const __m128d s = _mm_andnot_pd(_mm_cmplt_pd(v, _mm_setzero_pd()), v);
    __m128d value = _mm_mul_pd(s, _mm_set1_pd(factor));
    if constexpr (!kPower) value = _mm_mul_pd(_mm_sqrt_pd(value), _mm_set1_pd(scale));
    _mm_storel_pi(reinterpret_cast<__m64*>(out), _mm_cvtpd_ps(value));
  }
};

#if RMSNOISE_AVX2_FORMS
struct FourLanes {
  static constexpr int32_t kWidth = 4;

  template <bool kPower>
  RMSNOISE_AVX2 static void Form(const double* sums, double factor, double scale, float* out) {
    _mm_storeu_ps(
        out, Values<kPower>(_mm256_loadu_pd(sums), _mm256_set1_pd(factor), _mm256_set1_pd(scale)));
  }

  // The four values of four sums held in a register. The maximum with zero as its first operand
  // is the mask of TwoLanes in one instruction: it answers the second operand, the sum, when the
  // sum is a NaN or a zero of either sign, and zero only when the sum is negative.
  template <bool kPower>
  RMSNOISE_AVX2 static __m128 Values(__m256d sums, __m256d factor, __m256d scale) {
    const __m256d s = _mm256_max_pd(_mm256_setzero_pd(), sums);
    __m256d value = _mm256_mul_pd(s, factor);
    if constexpr (!kPower) value = _mm256_mul_pd(_mm256_sqrt_pd(value), scale);
    return _mm256_cvtpd_ps(value);
  }
};
#endif

#if RMSNOISE_AVX512_FORMS
struct EightLanes {
  // The eight values of eight sums held in a register, as FourLanes::Values forms four.
  template <bool kPower>
  RMSNOISE_AVX512 static __m256 Values(__m512d sums, __m512d factor, __m512d scale) {
    const __m512d s = _mm512_max_pd(_mm512_setzero_pd(), sums);
    __m512d value = _mm512_mul_pd(s, factor);
    if constexpr (!kPower) value = _mm512_mul_pd(_mm512_sqrt_pd(value), scale);
    return _mm512_cvtpd_ps(value);
  }
};
#endif
