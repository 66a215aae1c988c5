// The AVX2 form of a moving-window run that need not look at what leaves. Its two running sums
// are chains of additions that fix the bits, two per step each; everything else a step does is
// formed four positions at a time in vector registers, off the chains: the conversions of the
// samples to double, the means and the squared deviations, and the values of the sums. The mean
// window's chain runs two groups of four positions ahead of the deviations' chain, so that the
// two chains and the vector work between them overlap. Values move between lanes and scalars
// in registers only: a vector loaded from scalars just stored would wait for them to reach the
// cache. Each operation is the one that the steps one at a time make, in the same order.
#include <immintrin.h>

#include "noise/moving_window.h"
#include "noise/value_lanes.h"

#if RMSNOISE_AVX2_FORMS

namespace {

// Groups of four positions by which the mean window's chain runs ahead.
constexpr int64_t kLead = 2;

RMSNOISE_AVX2 __m256d Pack(__m128d a, __m128d b, __m128d c, __m128d d) {
  return _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_unpacklo_pd(a, b)), _mm_unpacklo_pd(c, d),
                              1);
}

// The chains' state over one run.
struct Chains {
  __m128d meanSum;
  __m128d deviations;
  double* at;  // the ring slot of the next step
  double* ring;
  double* ringEnd;

  // The mean window's sum after each of the four steps from k: sample meanLeaving[k + i] leaves
  // and meanEntering[k + i] enters.
  RMSNOISE_AVX2 __m256d MeanSums(const float* meanLeaving, const float* meanEntering) {
    const __m256d out = _mm256_cvtps_pd(_mm_loadu_ps(meanLeaving));
    const __m256d in = _mm256_cvtps_pd(_mm_loadu_ps(meanEntering));
    const __m128d outLow = _mm256_castpd256_pd128(out);
    const __m128d outHigh = _mm256_extractf128_pd(out, 1);
    const __m128d inLow = _mm256_castpd256_pd128(in);
    const __m128d inHigh = _mm256_extractf128_pd(in, 1);
    const __m128d s0 = MeanStep(outLow, inLow);
    const __m128d s1 = MeanStep(_mm_unpackhi_pd(outLow, outLow), _mm_unpackhi_pd(inLow, inLow));
    const __m128d s2 = MeanStep(outHigh, inHigh);
    const __m128d s3 = MeanStep(_mm_unpackhi_pd(outHigh, outHigh), _mm_unpackhi_pd(inHigh, inHigh));
    return Pack(s0, s1, s2, s3);
  }

  RMSNOISE_AVX2 __m128d MeanStep(__m128d out, __m128d in) {
    meanSum = _mm_add_sd(_mm_sub_sd(meanSum, out), in);
    return meanSum;
  }

  // The sums of squared deviations after each of four steps whose entering terms are given:
  // each leaves with the term its slot holds and puts its own there.
  RMSNOISE_AVX2 __m256d DeviationSums(__m256d terms) {
    const __m128d low = _mm256_castpd256_pd128(terms);
    const __m128d high = _mm256_extractf128_pd(terms, 1);
    const __m128d s0 = DeviationStep(low);
    const __m128d s1 = DeviationStep(_mm_unpackhi_pd(low, low));
    const __m128d s2 = DeviationStep(high);
    const __m128d s3 = DeviationStep(_mm_unpackhi_pd(high, high));
    return Pack(s0, s1, s2, s3);
  }

  RMSNOISE_AVX2 __m128d DeviationStep(__m128d term) {
    const __m128d leaving = _mm_load_sd(at);
    _mm_store_sd(at, term);
    if (++at == ringEnd) at = ring;
    deviations = _mm_sub_sd(_mm_add_sd(term, deviations), leaving);
    return deviations;
  }
};

template <bool kPower>
RMSNOISE_AVX2 int64_t UnseenSteps(MeanWindow& means, DeviationWindow& window,
                                  const StepSpans& spans, int64_t steps,
                                  const NoiseValuesOver& values, float* out) {
  Chains chains{_mm_set_sd(means.sum.plain()), _mm_set_sd(window.sum.plain()),
                window.terms + window.slot, window.terms, window.terms + window.slots};
  const double perSample = 1.0 / double(means.count);
  const __m256d perSampleLanes = _mm256_set1_pd(perSample);
  const __m256d factor = _mm256_set1_pd(values.factor());
  const __m256d scale = _mm256_set1_pd(values.scale());
  const int64_t groups = steps / 4;
  // ahead[i]: the mean sums of group g + i, for the group g being stepped.
  __m256d ahead[kLead];
  for (int64_t g = 0; g < kLead && g < groups; ++g) {
    ahead[g] = chains.MeanSums(spans.meanLeaving + 4 * g, spans.meanEntering + 4 * g);
  }
  for (int64_t g = 0; g < groups; ++g) {
    const int64_t k = 4 * g;
    const __m256d sums = ahead[0];
    for (int64_t i = 0; i + 1 < kLead; ++i) ahead[i] = ahead[i + 1];
    if (g + kLead < groups) {
      const int64_t next = k + 4 * kLead;
      ahead[kLead - 1] = chains.MeanSums(spans.meanLeaving + next, spans.meanEntering + next);
    }
    const __m256d mean = _mm256_cvtps_pd(_mm256_cvtpd_ps(_mm256_mul_pd(sums, perSampleLanes)));
    const __m256d d = _mm256_sub_pd(_mm256_cvtps_pd(_mm_loadu_ps(spans.entering + k)), mean);
    const __m256d deviations = chains.DeviationSums(_mm256_mul_pd(d, d));
    _mm_storeu_ps(out + k, FourLanes::Values<kPower>(deviations, factor, scale));
  }
  // The last steps of a run that does not fill a group, one at a time.
  for (int64_t k = 4 * groups; k < steps; ++k) {
    const __m128d meanSum = chains.MeanStep(_mm_set_sd(double(spans.meanLeaving[k])),
                                            _mm_set_sd(double(spans.meanEntering[k])));
    const float mean = float(_mm_cvtsd_f64(meanSum) * perSample);
    const double d = double(spans.entering[k]) - double(mean);
    out[k] = values.Of<kPower>(_mm_cvtsd_f64(chains.DeviationStep(_mm_set_sd(d * d))));
  }
  means.sum.SetPlain(_mm_cvtsd_f64(chains.meanSum));
  window.sum.SetPlain(_mm_cvtsd_f64(chains.deviations));
  window.slot = int32_t(chains.at - window.terms);
  return steps;
}

}  // namespace

int64_t UnseenStepsAVX2(MeanWindow& means, DeviationWindow& deviations, const StepSpans& spans,
                        int64_t steps, const NoiseValuesOver& values, double*, float* out) {
  return values.power() ? UnseenSteps<true>(means, deviations, spans, steps, values, out)
                        : UnseenSteps<false>(means, deviations, spans, steps, values, out);
}

#endif
