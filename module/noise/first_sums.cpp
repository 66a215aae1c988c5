/*
 * Adds up samples, or their squared distances from given means, in double precision. Each sum has
 * a plain form built on SumRun and an AVX2 form that adds four lanes and leaves the rest to
 * Finish; the unsuffixed functions pick one at their first call and keep it. The deviation sums
 * turn means into squares, so a second call needs fresh means.
 */
#include "noise/first_sums.h"

#include <immintrin.h>

#include "noise/stretch_stream.h"

double SumOfSamplesPlain(const float* x, int64_t count) {
  return SumRun(x, count, 0, [](float v, int64_t) { return double(v); });
}

double SumOfDeviationsPlain(const float* x, double* means, int64_t count) {
  return SumRun(x, count, 0, [means](float v, int64_t k) {
    const double d = double(v) - means[k];
    means[k] = d * d;
    return means[k];
  });
}

#if RMSNOISE_AVX2_FORMS
namespace {

// The partial sums of the lanes, with the samples short of four added to the first in turn.
template <class Term>
RMSNOISE_AVX2 double Finish(__m256d lanes, int64_t from, int64_t count, Term term) {
  alignas(32) double partial[4];
  _mm256_store_pd(partial, lanes);
  // term is called once per k because it may overwrite means[k]. With count 6 the first lane ends
  // as t0 + t4 + t5, the others as t1, t2 and t3.
  for (int64_t k = from; k < count; ++k) partial[0] += term(k);
  return (partial[0] + partial[1]) + (partial[2] + partial[3]);
}

}  // namespace

RMSNOISE_AVX2 double SumOfSamplesAVX2(const float* x, int64_t count) {
  __m256d lanes = _mm256_setzero_pd();
  int64_t k = 0;
  for (; k + 4 <= count; k += 4) lanes = _mm256_add_pd(lanes, _mm256_cvtps_pd(_mm_loadu_ps(x + k)));
  return Finish(lanes, k, count, [x](int64_t m) { return double(x[m]); });
}

RMSNOISE_AVX2 double SumOfDeviationsAVX2(const float* x, double* means, int64_t count) {
  __m256d lanes = _mm256_setzero_pd();
  int64_t k = 0;
  for (; k + 4 <= count; k += 4) {
    const __m256d d =
        _mm256_sub_pd(_mm256_cvtps_pd(_mm_loadu_ps(x + k)), _mm256_loadu_pd(means + k));
    const __m256d square = _mm256_mul_pd(d, d);
    // The square may go over the means only now that d has been formed from them.
    _mm256_storeu_pd(means + k, square);
    lanes = _mm256_add_pd(lanes, square);
  }
  return Finish(lanes, k, count, [x, means](int64_t m) {
    const double d = double(x[m]) - means[m];
    means[m] = d * d;
    return means[m];
  });
}
#endif

double SumOfSamples(const float* x, int64_t count) {
  static const auto form = RMSNOISE_FORM_FOR_PROCESSOR(SumOfSamplesPlain, SumOfSamplesAVX2);
  return form(x, count);
}

double SumOfDeviations(const float* x, double* means, int64_t count) {
  static const auto form = RMSNOISE_FORM_FOR_PROCESSOR(SumOfDeviationsPlain, SumOfDeviationsAVX2);
  return form(x, means, count);
}
