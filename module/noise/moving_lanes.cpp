// The AVX2 forms of the moving window's runs that need not look at what leaves: the running
// steps, and the mean window's slide that prepares a request's first output. Each running sum
// is a chain of additions that fixes the bits; everything else a step does is formed four
// positions at a time in vector registers, off the chains: the conversions of the samples to
// double, the means and the squared deviations, and the values of the sums. In the running steps
// the mean window's chain runs two groups of four positions ahead of the deviations' chain, so
// that the two chains and the vector work between them overlap. Values move between lanes and
// scalars in registers only: a vector loaded from scalars just stored would wait for them to
// reach the cache. Each operation is the one that the steps one at a time make, in their order.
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

// The steps of a run group by group, the mean window's chain kLead groups ahead.
class GroupedSteps {
 public:
  RMSNOISE_AVX2 GroupedSteps(Chains& chains, const StepSpans& spans, double perSample,
                             const NoiseValuesOver& values)
      : chains_(chains),
        spans_(spans),
        perSample_(_mm256_set1_pd(perSample)),
        factor_(_mm256_set1_pd(values.factor())),
        scale_(_mm256_set1_pd(values.scale())) {}

  // Steps groups [0, groups) of the spans, out[4 * g] on for group g, after each group g with
  // checked(g) asking check(); answers false when a check ends the run.
  template <bool kPower, class Checked, class Check>
  RMSNOISE_AVX2 bool Run(int64_t groups, float* out, Checked checked, Check check) {
    // The chains in locals, which the stores to the ring and the outputs cannot change.
    Chains chains = chains_;
    // ahead[i]: the mean sums of group g + i, for the group g being stepped.
    __m256d ahead[kLead];
    for (int64_t g = 0; g < kLead && g < groups; ++g) ahead[g] = MeanSumsOf(chains, g);
    bool going = true;
    for (int64_t g = 0; g < groups && going; ++g) {
      const __m256d sums = ahead[0];
      for (int64_t i = 0; i + 1 < kLead; ++i) ahead[i] = ahead[i + 1];
      if (g + kLead < groups) ahead[kLead - 1] = MeanSumsOf(chains, g + kLead);
      const int64_t k = 4 * g;
      const __m256d mean = _mm256_cvtps_pd(_mm256_cvtpd_ps(_mm256_mul_pd(sums, perSample_)));
      const __m256d d = _mm256_sub_pd(_mm256_cvtps_pd(_mm_loadu_ps(spans_.entering + k)), mean);
      const __m256d deviations = chains.DeviationSums(_mm256_mul_pd(d, d));
      _mm_storeu_ps(out + k, FourLanes::Values<kPower>(deviations, factor_, scale_));
      going = !(checked(g) && check());
    }
    chains_ = chains;
    return going;
  }

 private:
  RMSNOISE_AVX2 __m256d MeanSumsOf(Chains& chains, int64_t g) const {
    return chains.MeanSums(spans_.meanLeaving + 4 * g, spans_.meanEntering + 4 * g);
  }

  Chains& chains_;
  StepSpans spans_;
  __m256d perSample_;
  __m256d factor_;
  __m256d scale_;
};

// Steps [from, to) one at a time, asking check() after step `check`.
template <bool kPower, class Check>
RMSNOISE_AVX2 bool OneAtATime(Chains& chains, const StepSpans& spans, double perSample,
                              const NoiseValuesOver& values, int64_t from, int64_t to,
                              int64_t checkAt, Check check, float* out) {
  for (int64_t k = from; k < to; ++k) {
    const __m128d meanSum = chains.MeanStep(_mm_set_sd(double(spans.meanLeaving[k])),
                                            _mm_set_sd(double(spans.meanEntering[k])));
    const float mean = float(_mm_cvtsd_f64(meanSum) * perSample);
    const double d = double(spans.entering[k]) - double(mean);
    out[k] = values.Of<kPower>(_mm_cvtsd_f64(chains.DeviationStep(_mm_set_sd(d * d))));
    if (k == checkAt && check()) return false;
  }
  return true;
}

// The run in three parts: single steps up to the first group, whose groups then end at every
// check, the groups, and the single steps that do not fill a group.
template <bool kPower>
RMSNOISE_AVX2 bool UnseenSteps(MeanWindow& means, DeviationWindow& window, const StepSpans& spans,
                               int64_t steps, const NoiseValuesOver& values,
                               const RunChecks& checks, float* out) {
  Chains chains{_mm_set_sd(means.sum.plain()), _mm_set_sd(window.sum.plain()),
                window.terms + window.slot, window.terms, window.terms + window.slots};
  const double perSample = 1.0 / double(means.count);
  int64_t nextCheck = checks.first;
  auto check = [&] {
    nextCheck += checks.every;
    return checks.stop(checks.context);
  };
  // checks.every is a multiple of 4, so that after these steps every check ends a group.
  const int64_t head = std::min(steps, (checks.first + 1) % 4);
  bool going = OneAtATime<kPower>(chains, spans, perSample, values, 0, head, nextCheck, check, out);
  const int64_t groups = going ? (steps - head) / 4 : 0;
  if (groups > 0) {
    GroupedSteps grouped(chains, spans.From(head), perSample, values);
    going = grouped.Run<kPower>(
        groups, out + head, [&](int64_t g) { return head + 4 * g + 3 == nextCheck; }, check);
  }
  if (going) {
    going = OneAtATime<kPower>(chains, spans, perSample, values, head + 4 * groups, steps,
                               nextCheck, check, out);
  }
  means.sum.SetPlain(_mm_cvtsd_f64(chains.meanSum));
  window.sum.SetPlain(_mm_cvtsd_f64(chains.deviations));
  window.slot = int32_t(chains.at - window.terms);
  return going;
}

}  // namespace

RMSNOISE_AVX2 void PrepareInsideAVX2(MeanWindow& window, const float* leaving,
                                     const float* entering, int64_t steps, double* means) {
  __m128d sum = _mm_set_sd(window.sum.plain());
  const double perSample = 1.0 / double(window.count);
  const __m256d perSampleLanes = _mm256_set1_pd(perSample);
  int64_t k = 0;
  for (; k + 4 <= steps; k += 4) {
    const __m256d d = _mm256_sub_pd(_mm256_cvtps_pd(_mm_loadu_ps(entering + k)),
                                    _mm256_cvtps_pd(_mm_loadu_ps(leaving + k)));
    const __m128d low = _mm256_castpd256_pd128(d);
    const __m128d high = _mm256_extractf128_pd(d, 1);
    const __m128d s0 = sum = _mm_add_sd(sum, low);
    const __m128d s1 = sum = _mm_add_sd(sum, _mm_unpackhi_pd(low, low));
    const __m128d s2 = sum = _mm_add_sd(sum, high);
    const __m128d s3 = sum = _mm_add_sd(sum, _mm_unpackhi_pd(high, high));
    const __m256d mean = _mm256_mul_pd(Pack(s0, s1, s2, s3), perSampleLanes);
    _mm256_storeu_pd(means + k, _mm256_cvtps_pd(_mm256_cvtpd_ps(mean)));
  }
  double last = _mm_cvtsd_f64(sum);
  for (; k < steps; ++k) {
    last += double(entering[k]) - double(leaving[k]);
    means[k] = float(last * perSample);
  }
  window.sum.SetPlain(last);
}

bool UnseenStepsAVX2(MeanWindow& means, DeviationWindow& deviations, const StepSpans& spans,
                     int64_t steps, const NoiseValuesOver& values, const RunChecks& checks, double*,
                     float* out) {
  return values.power() ? UnseenSteps<true>(means, deviations, spans, steps, values, checks, out)
                        : UnseenSteps<false>(means, deviations, spans, steps, values, checks, out);
}

#endif
