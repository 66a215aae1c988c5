// The values of a run of sums, two at a time (SSE2, every x86 build) or four (AVX2, chosen at
// run time on x86-64). Square roots, products and conversions to float are correctly rounded
// whatever the width, and the zero for a negative sum is a mask, so each lane gives the bits
// that Of gives.
#include "noise/noise_value.h"

#include <immintrin.h>

namespace {

// The lanes of one width: a sum that rounding has made negative becomes 0, then the value.
template <bool kPower>
inline __m128 ValuesOf2(__m128d sums, __m128d factor, __m128d scale) {
  const __m128d negative = _mm_cmplt_pd(sums, _mm_setzero_pd());
  const __m128d s = _mm_andnot_pd(negative, sums);
  if constexpr (kPower) return _mm_cvtpd_ps(_mm_mul_pd(s, factor));
  return _mm_cvtpd_ps(_mm_mul_pd(_mm_sqrt_pd(_mm_mul_pd(s, factor)), scale));
}

template <bool kPower>
void RunSse2(const NoiseValuesOver& values, double factor, double scale, const double* sums,
             int32_t count, float* out) {
  const __m128d factors = _mm_set1_pd(factor);
  const __m128d scales = _mm_set1_pd(scale);
  int32_t k = 0;
  for (; k + 2 <= count; k += 2) {
    const __m128 v = ValuesOf2<kPower>(_mm_loadu_pd(sums + k), factors, scales);
    _mm_storel_pi(reinterpret_cast<__m64*>(out + k), v);
  }
  for (; k < count; ++k) out[k] = values.Of<kPower>(sums[k]);
}

#if defined(__x86_64__)
template <bool kPower>
__attribute__((target("avx2"))) void RunAvx2(const NoiseValuesOver& values, double factor,
                                             double scale, const double* sums, int32_t count,
                                             float* out) {
  const __m256d factors = _mm256_set1_pd(factor);
  const __m256d scales = _mm256_set1_pd(scale);
  int32_t k = 0;
  for (; k + 4 <= count; k += 4) {
    const __m256d v = _mm256_loadu_pd(sums + k);
    const __m256d s = _mm256_andnot_pd(_mm256_cmp_pd(v, _mm256_setzero_pd(), _CMP_LT_OQ), v);
    __m256d value = _mm256_mul_pd(s, factors);
    if constexpr (!kPower) value = _mm256_mul_pd(_mm256_sqrt_pd(value), scales);
    _mm_storeu_ps(out + k, _mm256_cvtpd_ps(value));
  }
  for (; k < count; ++k) out[k] = values.Of<kPower>(sums[k]);
}

const bool kHasAvx2 = __builtin_cpu_supports("avx2");
#endif

template <bool kPower>
void RunOf(const NoiseValuesOver& values, double factor, double scale, const double* sums,
           int32_t count, float* out) {
#if defined(__x86_64__)
  if (kHasAvx2) return RunAvx2<kPower>(values, factor, scale, sums, count, out);
#endif
  RunSse2<kPower>(values, factor, scale, sums, count, out);
}

}  // namespace

void NoiseValuesOver::Run(const double* sums, int32_t count, float* out) const {
  if (power_) {
    RunOf<true>(*this, factor_, scale_, sums, count, out);
  } else {
    RunOf<false>(*this, factor_, scale_, sums, count, out);
  }
}
