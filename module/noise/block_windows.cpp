#include "noise/block_windows.h"

#include "framework/module_constants.h"
#include "noise/stretch_stream.h"
#include "noise/value_lanes.h"

namespace {

constexpr auto kIdentity = [](float x, int64_t) { return double(x); };

void WindowValuesOneByOne(const float* x, int32_t n, int64_t count, const NoiseValueForm& form,
                          float* values) {
  for (int64_t i = 0; i < count; ++i) values[i] = form(WindowDeviations(x + i * n, n), n);
}

#if RMSNOISE_AVX2_FORMS
// Windows up to this length are done four at a time: longer ones spend their time summing.
constexpr int32_t kShortWindow = 32;

// Sample k of four windows n apart, one per lane.
RMSNOISE_AVX2 inline __m256d LaneSamples(const float* x, int32_t n) {
  return _mm256_cvtps_pd(_mm_setr_ps(x[0], x[n], x[2 * n], x[3 * n]));
}

// Samples k to k + 3 of four windows n apart: rows[m] holds sample k + m of each, one per lane.
RMSNOISE_AVX2 inline void LaneRows(const float* x, int32_t n, __m256d rows[4]) {
  __m128 first = _mm_loadu_ps(x);
  __m128 second = _mm_loadu_ps(x + n);
  __m128 third = _mm_loadu_ps(x + 2 * n);
  __m128 fourth = _mm_loadu_ps(x + 3 * n);
  _MM_TRANSPOSE4_PS(first, second, third, fourth);
  rows[0] = _mm256_cvtps_pd(first);
  rows[1] = _mm256_cvtps_pd(second);
  rows[2] = _mm256_cvtps_pd(third);
  rows[3] = _mm256_cvtps_pd(fourth);
}

template <bool kSquares>
RMSNOISE_AVX2 inline __m256d LaneTerm(__m256d v, __m256d mean) {
  if constexpr (!kSquares) return v;
  const __m256d d = _mm256_sub_pd(v, mean);
  return _mm256_mul_pd(d, d);
}

// Per lane, the sum over k < n of sample k, or of its squared deviation from mean, in four
// partial sums, as SumRun adds them.
template <bool kSquares>
RMSNOISE_AVX2 inline __m256d LaneSum(const float* x, int32_t n, __m256d mean) {
  __m256d p0 = _mm256_setzero_pd();
  __m256d p1 = p0;
  __m256d p2 = p0;
  __m256d p3 = p0;
  int32_t k = 0;
  for (; k + 4 <= n; k += 4) {
    __m256d rows[4];
    LaneRows(x + k, n, rows);
    p0 = _mm256_add_pd(p0, LaneTerm<kSquares>(rows[0], mean));
    p1 = _mm256_add_pd(p1, LaneTerm<kSquares>(rows[1], mean));
    p2 = _mm256_add_pd(p2, LaneTerm<kSquares>(rows[2], mean));
    p3 = _mm256_add_pd(p3, LaneTerm<kSquares>(rows[3], mean));
  }
  for (; k < n; ++k) p0 = _mm256_add_pd(p0, LaneTerm<kSquares>(LaneSamples(x + k, n), mean));
  return _mm256_add_pd(_mm256_add_pd(p0, p1), _mm256_add_pd(p2, p3));
}

// The values of four windows, as NoiseValueForm forms each.
RMSNOISE_AVX2 __m128 LaneValues(const float* x, int32_t n, const NoiseValueForm& form) {
  const __m256d zero = _mm256_setzero_pd();
  const __m256d count = _mm256_set1_pd(double(n));
  const __m256d sums = LaneSum<false>(x, n, zero);
  const __m256d mean = _mm256_div_pd(_mm256_add_pd(zero, sums), count);
  const __m256d squares = _mm256_add_pd(zero, LaneSum<true>(x, n, mean));
  const __m256d scale = _mm256_set1_pd(form.scale);
  __m256d value;
  if (form.power) {
    value =
        _mm256_div_pd(_mm256_mul_pd(squares, scale), _mm256_set1_pd(double(n) * kPos125Over128));
  } else {
    value = _mm256_mul_pd(_mm256_sqrt_pd(_mm256_div_pd(squares, count)), scale);
  }
  // A sum that rounding has made negative gives 0.
  const __m256d negative = _mm256_cmp_pd(squares, zero, _CMP_LT_OQ);
  return _mm256_cvtpd_ps(_mm256_andnot_pd(negative, value));
}

RMSNOISE_AVX2 void WindowValuesFourAtATime(const float* x, int32_t n, int64_t count,
                                           const NoiseValueForm& form, float* values) {
  int64_t i = 0;
  for (; i + 4 <= count; i += 4) _mm_storeu_ps(values + i, LaneValues(x + i * n, n, form));
  WindowValuesOneByOne(x + i * n, n, count - i, form, values + i);
}
#endif

}  // namespace

double WindowDeviations(const float* x, int64_t n) {
  const double mean = (0.0 + SumRun(x, n, 0, kIdentity)) / double(n);
  return 0.0 + SumRun(x, n, 0, [mean](float v, int64_t) {
           const double d = double(v) - mean;
           return d * d;
         });
}

void WindowValues(const float* x, int32_t n, int64_t count, const NoiseValueForm& form,
                  float* values) {
#if RMSNOISE_AVX2_FORMS
  if (ProcessorRunsAVX2() && n <= kShortWindow)
    return WindowValuesFourAtATime(x, n, count, form, values);
#endif
  WindowValuesOneByOne(x, n, count, form, values);
}
