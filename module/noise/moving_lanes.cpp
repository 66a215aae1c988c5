// The AVX2 forms of the moving window's runs that need not look at what leaves: the running
// steps, and the mean window's slide that prepares a request's first output. Each running sum
// is a chain of additions that fixes the bits; everything else a step does is formed four
// positions at a time in vector registers, off the chains: the conversions of the samples to
// double, the means and the squared deviations, and the values of the sums. In the running steps
// the mean window's chain runs two groups of four positions ahead of the deviations' chain, so
// that the two chains and the vector work between them overlap. The mean window's chain takes
// its samples, converted four at a time, as memory operands: four 8-byte loads of a 32-byte
// store are forwarded at once, and they take no shuffles. The other way, a vector loaded from
// scalars just stored would wait for them to reach the cache, so the mean sums, which the next
// steps wait for, move into lanes in registers; the deviations' sums, whose values can wait, are
// stored one by one and read back as a vector four groups later, from the cache. Each operation
// is the one that the steps one at a time make, in their order.
#include <immintrin.h>

#include <algorithm>

#include "noise/moving_chains.h"
#include "noise/moving_window.h"
#include "noise/value_lanes.h"

#if RMSNOISE_AVX2_FORMS

namespace {

using moving_chains::Chains;
using moving_chains::ConvertedSamples;
using moving_chains::Pack;

// A group's four deviations' sums, kept until their values are formed.
struct HeldSums {
  alignas(32) double sums[4];
};

// The steps of a run group by group, the mean window's chain two groups ahead.
class GroupedSteps {
 public:
  static constexpr int64_t kWidth = 4;
  // The values of group g are formed halfway through the steps of group g + kLater; the sums of
  // group g are kept in held[g % kKept] until then.
  static constexpr int64_t kLater = 4;
  static constexpr int64_t kKept = 8;

  RMSNOISE_AVX2 GroupedSteps(Chains& chains, const StepSpans& spans, double perSample,
                             const NoiseValuesOver& values)
      : chains_(chains),
        spans_(spans),
        perSample_(_mm256_set1_pd(perSample)),
        factor_(_mm256_set1_pd(values.factor())),
        scale_(_mm256_set1_pd(values.scale())) {}

  // Steps groups [0, groups > 0) of the spans, out[4 * g] on for group g, with check() asked for
  // each group g with checked(g) once the outputs up to group g, and none after, are written;
  // answers false when a check ends the run. A check is asked up to kLater groups after its
  // group's steps, so that a run it ends leaves the chains further on, of no further use.
  template <bool kPower, class Checked, class Check>
  RMSNOISE_AVX2 bool Run(int64_t groups, float* out, Checked checked, Check check) {
    // The chains, the samples and these steps in locals, which the stores to the ring and the
    // outputs cannot change.
    Chains chains = chains_;
    const GroupedSteps steps = *this;
    ConvertedSamples samples;
    // The mean sums of the two groups after the one being stepped, in registers.
    __m256d next = steps.MeanSumsOf(chains, 0, samples);
    __m256d later = groups > 1 ? steps.MeanSumsOf(chains, 1, samples) : next;
    // By the time a group's sums are read back, their stores have reached the cache, so that the
    // read does not wait, no shuffles gather them, and their values' square root is out of the
    // chains' way. The values formed during the first groups, of zeros, go to scratch.
    HeldSums held[kKept] = {};
    alignas(16) float scratch[4];
    bool going = true;
    int64_t g = 0;
    for (; g + 2 < groups && going; ++g) {
      const __m256d sums = next;
      next = later;
      later = steps.MeanSumsOf(chains, g + 2, samples);
      going = steps.Step<kPower>(chains, g, sums, out, checked, check, held, scratch);
    }
    for (; g < groups && going; ++g) {
      const __m256d sums = next;
      next = later;
      going = steps.Step<kPower>(chains, g, sums, out, checked, check, held, scratch);
    }
    for (int64_t j = std::max<int64_t>(g - kLater, 0); j < g && going; ++j) {
      steps.Store<kPower>(held[j % kKept], out + 4 * j);
      going = !(checked(j) && check());
    }
    chains_ = chains;
    return going;
  }

 private:
  // The deviations' steps of group g, whose mean sums are given, with the values of group
  // g - kLater halfway through; answers false when the check of group g - kLater, asked after
  // them, ends the run.
  template <bool kPower, class Checked, class Check>
  __attribute__((always_inline)) RMSNOISE_AVX2 bool Step(Chains& chains, int64_t g, __m256d sums,
                                                         float* out, Checked checked, Check check,
                                                         HeldSums* held, float* scratch) const {
    const int64_t k = 4 * g;
    const __m256d mean = _mm256_cvtps_pd(_mm256_cvtpd_ps(_mm256_mul_pd(sums, perSample_)));
    const __m256d d = _mm256_sub_pd(_mm256_cvtps_pd(_mm_loadu_ps(spans_.entering + k)), mean);
    const __m256d terms = _mm256_mul_pd(d, d);
    const __m128d low = _mm256_castpd256_pd128(terms);
    const __m128d high = _mm256_extractf128_pd(terms, 1);
    double* to = held[g % kKept].sums;
    _mm_store_sd(to + 0, chains.DeviationStep(low));
    _mm_store_sd(to + 1, chains.DeviationStep(_mm_unpackhi_pd(low, low)));
    const int64_t formed = g - kLater;
    Store<kPower>(held[(formed + kKept) % kKept], formed >= 0 ? out + 4 * formed : scratch);
    _mm_store_sd(to + 2, chains.DeviationStep(high));
    _mm_store_sd(to + 3, chains.DeviationStep(_mm_unpackhi_pd(high, high)));
    return !(formed >= 0 && checked(formed) && check());
  }

  // The values of a group's deviations' sums, stored at to.
  template <bool kPower>
  RMSNOISE_AVX2 void Store(HeldSums& sums, float* to) const {
    // The sums are read from memory, as one vector: the compiler must not gather them from
    // the registers that were stored.
    asm("" : "+m"(sums));
    _mm_storeu_ps(to, FourLanes::Values<kPower>(_mm256_load_pd(sums.sums), factor_, scale_));
  }

  RMSNOISE_AVX2 __m256d MeanSumsOf(Chains& chains, int64_t g, ConvertedSamples& samples) const {
    return chains.MeanSums(spans_.meanLeaving + 4 * g, spans_.meanEntering + 4 * g, samples);
  }

  Chains& chains_;
  StepSpans spans_;
  __m256d perSample_;
  __m256d factor_;
  __m256d scale_;
};

template <bool kPower>
RMSNOISE_AVX2 bool UnseenSteps(MeanWindow& means, DeviationWindow& deviations,
                               const StepSpans& spans, int64_t steps, const NoiseValuesOver& values,
                               const RunChecks& checks, float* out) {
  return moving_chains::StepsInGroups<kPower, GroupedSteps>(means, deviations, spans, steps, values,
                                                            checks, out);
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
