// The AVX-512 forms of the moving window's runs that need not look at what leaves: the running
// steps and the mean window's slide of the AVX2 forms (moving_lanes.cpp) in groups of eight
// positions, so that each conversion, product and square root off the chains serves eight
// steps. The mean window's chain runs two groups ahead of the deviations' chain, and the samples
// it reads are converted a group before that; its eight sums of a group are gathered four at a
// time in registers, as the AVX2 form gathers them, and then into one register. The deviations'
// sums of a group are stored one by one and read back as one vector two groups later, halfway
// through that group's steps, where their values are formed.
#include <immintrin.h>

#include <algorithm>

#include "noise/moving_chains.h"
#include "noise/moving_window.h"
#include "noise/value_lanes.h"

#if RMSNOISE_AVX512_FORMS

#if defined(__GNUC__) && !defined(__clang__)
// GCC 12.2 takes the undefined operands inside its own AVX-512 intrinsics for uninitialised
// values.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace {

using moving_chains::Chains;
using moving_chains::Pack;

// A group's eight deviations' sums, kept until their values are formed.
struct WideSums {
  alignas(64) double sums[8];
};

// A group's samples leaving and entering the mean window, converted to double.
struct WideSamples {
  alignas(64) double leaving[8];
  alignas(64) double entering[8];
};

RMSNOISE_AVX512 __m512d Join(__m256d low, __m256d high) {
  return _mm512_insertf64x4(_mm512_castpd256_pd512(low), high, 1);
}

// The steps of a run eight at a time, the mean window's chain two groups ahead.
class WideGroupedSteps {
 public:
  static constexpr int64_t kWidth = 8;
  // The values of group g are formed halfway through the steps of group g + kLater; the sums of
  // group g are kept in held[g % kKept] until then.
  static constexpr int64_t kLater = 2;
  static constexpr int64_t kKept = 4;

  RMSNOISE_AVX512 WideGroupedSteps(Chains& chains, const StepSpans& spans, double perSample,
                                   const NoiseValuesOver& values)
      : chains_(chains),
        spans_(spans),
        perSample_(_mm512_set1_pd(perSample)),
        factor_(_mm512_set1_pd(values.factor())),
        scale_(_mm512_set1_pd(values.scale())) {}

  // Steps groups [0, groups > 0) of the spans, out[8 * g] on for group g, with check() asked for
  // each group g with checked(g) once the outputs up to group g, and none after, are written;
  // answers false when a check ends the run. A check is asked up to kLater groups after its
  // group's steps, so that a run it ends leaves the chains further on, of no further use.
  template <bool kPower, class Checked, class Check>
  RMSNOISE_AVX512 bool Run(int64_t groups, float* out, Checked checked, Check check) {
    // The chains, the samples and these steps in locals, which the stores to the ring and the
    // outputs cannot change.
    Chains chains = chains_;
    const WideGroupedSteps steps = *this;
    // Group g's samples are in samples[g & 1], converted a group before the mean window's steps
    // read them.
    WideSamples samples[2];
    steps.Convert(0, samples[0]);
    if (groups > 1) steps.Convert(1, samples[1]);
    // The mean sums of the two groups after the one being stepped, in registers.
    __m512d next = steps.MeanSums(chains, samples[0]);
    if (groups > 2) steps.Convert(2, samples[0]);
    __m512d later = groups > 1 ? steps.MeanSums(chains, samples[1]) : next;
    // By the time a group's sums are read back, their stores have reached the cache, so that the
    // read does not wait, no shuffles gather them, and their values' square root is out of the
    // chains' way. The values formed during the first kLater groups, of zeros, go to scratch.
    WideSums held[kKept] = {};
    alignas(32) float scratch[8];
    bool going = true;
    int64_t g = 0;
    for (; g + 3 < groups && going; ++g) {
      const __m512d sums = next;
      next = later;
      steps.Convert(g + 3, samples[(g + 3) & 1]);
      later = steps.MeanSums(chains, samples[g & 1]);
      going = steps.Step<kPower>(chains, g, sums, out, checked, check, held, scratch);
    }
    for (; g + 2 < groups && going; ++g) {
      const __m512d sums = next;
      next = later;
      later = steps.MeanSums(chains, samples[g & 1]);
      going = steps.Step<kPower>(chains, g, sums, out, checked, check, held, scratch);
    }
    for (; g < groups && going; ++g) {
      const __m512d sums = next;
      next = later;
      going = steps.Step<kPower>(chains, g, sums, out, checked, check, held, scratch);
    }
    for (int64_t j = std::max<int64_t>(g - kLater, 0); j < g && going; ++j) {
      steps.Store<kPower>(held[j % kKept], out + 8 * j);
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
  __attribute__((always_inline)) RMSNOISE_AVX512 bool Step(Chains& chains, int64_t g, __m512d sums,
                                                           float* out, Checked checked, Check check,
                                                           WideSums* held, float* scratch) const {
    const int64_t k = 8 * g;
    const __m512d mean = _mm512_cvtps_pd(_mm512_cvtpd_ps(_mm512_mul_pd(sums, perSample_)));
    const __m512d d = _mm512_sub_pd(_mm512_cvtps_pd(_mm256_loadu_ps(spans_.entering + k)), mean);
    const __m512d terms = _mm512_mul_pd(d, d);
    const __m256d low = _mm512_castpd512_pd256(terms);
    const __m256d high = _mm512_extractf64x4_pd(terms, 1);
    double* to = held[g % kKept].sums;
    DeviationSteps(chains, low, to);
    const int64_t formed = g - kLater;
    Store<kPower>(held[(formed + kKept) % kKept], formed >= 0 ? out + 8 * formed : scratch);
    DeviationSteps(chains, high, to + 4);
    return !(formed >= 0 && checked(formed) && check());
  }

  // Four deviations' steps whose entering terms are given, their sums stored at to.
  __attribute__((always_inline)) RMSNOISE_AVX512 static void DeviationSteps(Chains& chains,
                                                                            __m256d terms,
                                                                            double* to) {
    const __m128d low = _mm256_castpd256_pd128(terms);
    const __m128d high = _mm256_extractf128_pd(terms, 1);
    _mm_store_sd(to + 0, chains.DeviationStep(low));
    _mm_store_sd(to + 1, chains.DeviationStep(_mm_unpackhi_pd(low, low)));
    _mm_store_sd(to + 2, chains.DeviationStep(high));
    _mm_store_sd(to + 3, chains.DeviationStep(_mm_unpackhi_pd(high, high)));
  }

  // The values of a group's deviations' sums, stored at to.
  template <bool kPower>
  RMSNOISE_AVX512 void Store(WideSums& sums, float* to) const {
    // The sums are read from memory, as one vector: the compiler must not gather them from
    // the registers that were stored.
    asm("" : "+m"(sums));
    const __m512d deviations = _mm512_load_pd(sums.sums);
    _mm256_storeu_ps(to, EightLanes::Values<kPower>(deviations, factor_, scale_));
  }

  // Group g's samples leaving and entering the mean window, converted to double.
  RMSNOISE_AVX512 void Convert(int64_t g, WideSamples& samples) const {
    const int64_t k = 8 * g;
    _mm512_store_pd(samples.leaving, _mm512_cvtps_pd(_mm256_loadu_ps(spans_.meanLeaving + k)));
    _mm512_store_pd(samples.entering, _mm512_cvtps_pd(_mm256_loadu_ps(spans_.meanEntering + k)));
  }

  // The mean window's sum after each of the eight steps whose samples are given.
  __attribute__((always_inline)) RMSNOISE_AVX512 __m512d MeanSums(Chains& chains,
                                                                  WideSamples& samples) const {
    // The steps read the samples from memory: the compiler must not take them back from the
    // registers by shuffles.
    asm("" : "+m"(samples));
    const double* out = samples.leaving;
    const double* in = samples.entering;
    const __m128d s0 = _mm_set_sd(chains.MeanStep(out[0], in[0]));
    const __m128d s1 = _mm_set_sd(chains.MeanStep(out[1], in[1]));
    const __m128d s2 = _mm_set_sd(chains.MeanStep(out[2], in[2]));
    const __m128d s3 = _mm_set_sd(chains.MeanStep(out[3], in[3]));
    const __m128d s4 = _mm_set_sd(chains.MeanStep(out[4], in[4]));
    const __m128d s5 = _mm_set_sd(chains.MeanStep(out[5], in[5]));
    const __m128d s6 = _mm_set_sd(chains.MeanStep(out[6], in[6]));
    const __m128d s7 = _mm_set_sd(chains.MeanStep(out[7], in[7]));
    return Join(Pack(s0, s1, s2, s3), Pack(s4, s5, s6, s7));
  }

  Chains& chains_;
  StepSpans spans_;
  __m512d perSample_;
  __m512d factor_;
  __m512d scale_;
};

template <bool kPower>
RMSNOISE_AVX512 bool WideUnseenSteps(MeanWindow& means, DeviationWindow& deviations,
                                     const StepSpans& spans, int64_t steps,
                                     const NoiseValuesOver& values, const RunChecks& checks,
                                     float* out) {
  return moving_chains::StepsInGroups<kPower, WideGroupedSteps>(means, deviations, spans, steps,
                                                                values, checks, out);
}

}  // namespace

RMSNOISE_AVX512 void PrepareInsideAVX512(MeanWindow& window, const float* leaving,
                                         const float* entering, int64_t steps, double* means) {
  __m128d sum = _mm_set_sd(window.sum.plain());
  const double perSample = 1.0 / double(window.count);
  const __m512d perSampleLanes = _mm512_set1_pd(perSample);
  int64_t k = 0;
  for (; k + 8 <= steps; k += 8) {
    const __m512d d = _mm512_sub_pd(_mm512_cvtps_pd(_mm256_loadu_ps(entering + k)),
                                    _mm512_cvtps_pd(_mm256_loadu_ps(leaving + k)));
    const __m256d d0 = _mm512_castpd512_pd256(d);
    const __m256d d1 = _mm512_extractf64x4_pd(d, 1);
    const __m128d q0 = _mm256_castpd256_pd128(d0);
    const __m128d q1 = _mm256_extractf128_pd(d0, 1);
    const __m128d q2 = _mm256_castpd256_pd128(d1);
    const __m128d q3 = _mm256_extractf128_pd(d1, 1);
    const __m128d s0 = sum = _mm_add_sd(sum, q0);
    const __m128d s1 = sum = _mm_add_sd(sum, _mm_unpackhi_pd(q0, q0));
    const __m128d s2 = sum = _mm_add_sd(sum, q1);
    const __m128d s3 = sum = _mm_add_sd(sum, _mm_unpackhi_pd(q1, q1));
    const __m128d s4 = sum = _mm_add_sd(sum, q2);
    const __m128d s5 = sum = _mm_add_sd(sum, _mm_unpackhi_pd(q2, q2));
    const __m128d s6 = sum = _mm_add_sd(sum, q3);
    const __m128d s7 = sum = _mm_add_sd(sum, _mm_unpackhi_pd(q3, q3));
    const __m512d mean =
        _mm512_mul_pd(Join(Pack(s0, s1, s2, s3), Pack(s4, s5, s6, s7)), perSampleLanes);
    _mm512_storeu_pd(means + k, _mm512_cvtps_pd(_mm512_cvtpd_ps(mean)));
  }
  double last = _mm_cvtsd_f64(sum);
  for (; k < steps; ++k) {
    last += double(entering[k]) - double(leaving[k]);
    means[k] = float(last * perSample);
  }
  window.sum.SetPlain(last);
}

bool UnseenStepsAVX512(MeanWindow& means, DeviationWindow& deviations, const StepSpans& spans,
                       int64_t steps, const NoiseValuesOver& values, const RunChecks& checks,
                       double*, float* out) {
  return values.power()
             ? WideUnseenSteps<true>(means, deviations, spans, steps, values, checks, out)
             : WideUnseenSteps<false>(means, deviations, spans, steps, values, checks, out);
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#endif
