// The two running sums of the moving window's runs that need not look at what leaves, as the
// vector forms of those runs (moving_lanes.cpp, moving_lanes_avx512.cpp) step them: each sum
// is a chain of scalar additions in the order that fixes the bits, and the steps are taken in
// groups of a vector's width, with single steps before the first group and after the last.
#pragma once

#include <immintrin.h>

#include <algorithm>
#include <cstdint>

#include "framework/vector_forms.h"
#include "noise/moving_window.h"

#if RMSNOISE_AVX2_FORMS

namespace moving_chains {

RMSNOISE_AVX2 inline __m256d Pack(__m128d a, __m128d b, __m128d c, __m128d d) {
  return _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_unpacklo_pd(a, b)), _mm_unpacklo_pd(c, d),
                              1);
}

// A group's samples leaving and entering the mean window, converted to double.
struct ConvertedSamples {
  alignas(32) double leaving[4];
  alignas(32) double entering[4];
};

// The chains' state over one run.
struct Chains {
  double meanSum;
  __m128d deviations;
  double* at;  // the ring slot of the next step
  double* ring;
  double* ringEnd;

  // The mean window's sum after each of the four steps from k: sample meanLeaving[k + i] leaves
  // and meanEntering[k + i] enters.
  RMSNOISE_AVX2 __m256d MeanSums(const float* meanLeaving, const float* meanEntering,
                                 ConvertedSamples& samples) {
    _mm256_store_pd(samples.leaving, _mm256_cvtps_pd(_mm_loadu_ps(meanLeaving)));
    _mm256_store_pd(samples.entering, _mm256_cvtps_pd(_mm_loadu_ps(meanEntering)));
    // The steps read the samples from memory: the compiler must not take them back from the
    // registers by shuffles.
    asm("" : "+m"(samples));
    const double s0 = MeanStep(samples.leaving[0], samples.entering[0]);
    const double s1 = MeanStep(samples.leaving[1], samples.entering[1]);
    const double s2 = MeanStep(samples.leaving[2], samples.entering[2]);
    const double s3 = MeanStep(samples.leaving[3], samples.entering[3]);
    return _mm256_set_pd(s3, s2, s1, s0);
  }

  RMSNOISE_AVX2 double MeanStep(double out, double in) {
    meanSum = (meanSum - out) + in;
    return meanSum;
  }

  // The sums of squared deviations after each of four steps whose entering terms are given:
  // each leaves with the term its slot holds and puts its own there. The subtraction reads the
  // leaving term from its slot itself, before the step's own term is stored there, which saves a
  // separate load per step.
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
    deviations = _mm_sub_sd(_mm_add_sd(term, deviations), _mm_load_sd(at));
    _mm_store_sd(at, term);
    if (++at == ringEnd) at = ring;
    return deviations;
  }
};

// Steps [from, to) one at a time, asking check() after step checkAt.
template <bool kPower, class Check>
RMSNOISE_AVX2 bool OneAtATime(Chains& chains, const StepSpans& spans, double perSample,
                              const NoiseValuesOver& values, int64_t from, int64_t to,
                              int64_t checkAt, Check check, float* out) {
  for (int64_t k = from; k < to; ++k) {
    const double meanSum =
        chains.MeanStep(double(spans.meanLeaving[k]), double(spans.meanEntering[k]));
    const float mean = float(meanSum * perSample);
    const double d = double(spans.entering[k]) - double(mean);
    out[k] = values.Of<kPower>(_mm_cvtsd_f64(chains.DeviationStep(_mm_set_sd(d * d))));
    if (k == checkAt && check()) return false;
  }
  return true;
}

// The run in three parts: single steps up to the first group, whose groups then end at every
// check, the groups of Grouped::kWidth steps, and the single steps that do not fill a group.
// Grouped(chains, spans, perSample, values).Run<kPower>(groups, out, checked, check) steps the
// groups. It is taken inline into each form's function, which gives the instructions.
template <bool kPower, class Grouped>
__attribute__((always_inline)) inline bool StepsInGroups(MeanWindow& means, DeviationWindow& window,
                                                         const StepSpans& spans, int64_t steps,
                                                         const NoiseValuesOver& values,
                                                         const RunChecks& checks, float* out) {
  constexpr int64_t kWidth = Grouped::kWidth;
  Chains chains{means.sum.plain(), _mm_set_sd(window.sum.plain()), window.terms + window.slot,
                window.terms, window.terms + window.slots};
  const double perSample = 1.0 / double(means.count);
  int64_t nextCheck = checks.first;
  auto check = [&] {
    nextCheck += checks.every;
    return checks.stop(checks.context);
  };
  // checks.every is a multiple of the width, so that after these steps every check ends a group.
  const int64_t head = std::min(steps, (checks.first + 1) % kWidth);
  bool going = OneAtATime<kPower>(chains, spans, perSample, values, 0, head, nextCheck, check, out);
  const int64_t groups = going ? (steps - head) / kWidth : 0;
  if (groups > 0) {
    Grouped grouped(chains, spans.From(head), perSample, values);
    going = grouped.template Run<kPower>(
        groups, out + head, [&](int64_t g) { return head + kWidth * g + kWidth - 1 == nextCheck; },
        check);
  }
  if (going) {
    going = OneAtATime<kPower>(chains, spans, perSample, values, head + kWidth * groups, steps,
                               nextCheck, check, out);
  }
  means.sum.SetPlain(chains.meanSum);
  window.sum.SetPlain(_mm_cvtsd_f64(chains.deviations));
  window.slot = int32_t(chains.at - window.terms);
  return going;
}

}  // namespace moving_chains

#endif
