/*
 * Slides a mean window and a window of squared deviations along the samples, one position per
 * step, keeping a running sum for each. PrepareMeans moves only the mean window, while the Steps
 * functions move both, taking each entering sample's deviation from the mean just updated. A run
 * loads sums, counts and ring position from the window objects and puts them back at its end, so
 * that the next run goes on from there. Runs that look at what leaves stop before a NaN or
 * infinity and answer the steps taken.
 */
#include "noise/moving_window.h"

#include <algorithm>
#include <cmath>

namespace {

template <bool kLook>
int64_t PrepareInside(MeanWindow& window, const float* leaving, const float* entering,
                      int64_t steps, double* means) {
  double sum = window.sum.plain();
  const double perSample = 1.0 / double(window.count);
  int64_t k = 0;
  for (; k < steps; ++k) {
    // The break comes before the sum is touched: subtracting a NaN or infinity that the sum
    // already holds leaves NaN, which no later step could clear.
    if (kLook && !std::isfinite(leaving[k])) break;
    // The difference is formed first and then added, as in the vector forms; subtracting and
    // adding in turn could round differently.
    sum += double(entering[k]) - double(leaving[k]);
    means[k] = float(sum * perSample);
  }
  window.sum.SetPlain(sum);
  return k;
}

// A null leaving or entering means that nothing leaves or enters, so the count can change and each
// step divides by it anew. With sum 12 over 3 samples and a 4 entering alone, the mean is 16 / 4 =
// 4.
template <bool kLook>
int64_t PrepareAtEdges(MeanWindow& window, const float* leaving, const float* entering,
                       int64_t steps, double* means) {
  double sum = window.sum.plain();
  int32_t count = window.count;
  int64_t k = 0;
  for (; k < steps; ++k) {
    if (leaving != nullptr) {
      if (kLook && !std::isfinite(leaving[k])) break;
      sum -= double(leaving[k]);
      --count;
    }
    if (entering != nullptr) {
      sum += double(entering[k]);
      ++count;
    }
    means[k] = float(sum / double(count));
  }
  window.sum.SetPlain(sum);
  window.count = count;
  return k;
}

// The sums and the ring as one run's steps carry them.
struct RunState {
  double meanSum;
  int32_t meanCount;
  double deviations;
  int32_t count;
  double* at;
};

RunState Begin(const MeanWindow& means, DeviationWindow& deviations) {
  return {means.sum.plain(), means.count, deviations.sum.plain(), deviations.count,
          deviations.terms + deviations.slot};
}

void End(const RunState& run, MeanWindow& means, DeviationWindow& deviations) {
  means.sum.SetPlain(run.meanSum);
  means.count = run.meanCount;
  deviations.sum.SetPlain(run.deviations);
  deviations.count = run.count;
  deviations.slot = int32_t(run.at - deviations.terms);
}

// Outputs per chunk: the sums of a chunk are formed while the square roots of the one before
// are still in flight.
constexpr int64_t kChunk = 64;

// The chain of running steps over count steps from step `from` of the run, the sum after step
// from + k in sums[k]; answers the steps taken.
template <bool kLook>
int64_t ChainSteps(RunState& run, const DeviationWindow& deviations, const StepSpans& spans,
                   double perSample, int64_t from, int64_t count, double* sums) {
  double* const ringEnd = deviations.terms + deviations.slots;
  // The spans in locals, which the stores to the ring and the sums cannot change.
  const float* const entering = spans.entering + from;
  const float* const meanLeaving = spans.meanLeaving + from;
  const float* const meanEntering = spans.meanEntering + from;
  int64_t k = 0;
  for (; k < count; ++k) {
    // The slot holds the term due to leave, so it is read before this step's own term is stored
    // there.
    const double leavingTerm = *run.at;
    const double meanOut = meanLeaving[k];
    // Either value NaN or infinite makes the sum so: finite ones cannot overflow a double.
    if (kLook && !std::isfinite(leavingTerm + meanOut)) break;
    run.meanSum -= meanOut;
    run.meanSum += double(meanEntering[k]);
    const float mean = float(run.meanSum * perSample);
    const double d = double(entering[k]) - double(mean);
    const double enteringTerm = d * d;
    *run.at = enteringTerm;
    if (++run.at == ringEnd) run.at = deviations.terms;
    // The order is that of DeviationStep, so that rounding agrees. A mean sum of 8 over 4 samples,
    // with 2 out and 6 in, gives mean 3; sample 5 then gives term 4, and deviations of 10 losing a
    // term of 1 become (4 + 10) - 1 = 13.
    run.deviations = (enteringTerm + run.deviations) - leavingTerm;
    sums[k] = run.deviations;
  }
  return k;
}

template <bool kLook>
int64_t StepsInsideOf(MeanWindow& means, DeviationWindow& deviations, const StepSpans& spans,
                      int64_t steps, const NoiseValuesOver& values, double* sums, float* out) {
  RunState run = Begin(means, deviations);
  const double perSample = 1.0 / double(run.meanCount);
  int64_t k = 0;
  while (k < steps) {
    const int64_t chunk = std::min(kChunk, steps - k);
    const int64_t taken = ChainSteps<kLook>(run, deviations, spans, perSample, k, chunk, sums);
    values.Run(sums, int32_t(taken), out + k);
    k += taken;
    // A short chunk means that a non-finite value is next to leave. If that is at step 70, the
    // chunks take 64 and 6 steps and 70 is answered.
    if (taken < chunk) break;
  }
  End(run, means, deviations);
  return k;
}

}  // namespace

void PrepareInsideChained(MeanWindow& window, const float* leaving, const float* entering,
                          int64_t steps, double* means) {
  PrepareInside<false>(window, leaving, entering, steps, means);
}

int64_t PrepareMeans(MeanWindow& window, const float* leaving, const float* entering, int64_t steps,
                     bool lookAtLeaving, double* means) {
  if (leaving != nullptr && entering != nullptr) {
    if (lookAtLeaving) return PrepareInside<true>(window, leaving, entering, steps, means);
    static const PrepareForm unseen = RMSNOISE_WIDEST_FORM_FOR_PROCESSOR(
        PrepareInsideChained, PrepareInsideAVX2, PrepareInsideAVX512);
    unseen(window, leaving, entering, steps, means);
    return steps;
  }
  return lookAtLeaving ? PrepareAtEdges<true>(window, leaving, entering, steps, means)
                       : PrepareAtEdges<false>(window, leaving, entering, steps, means);
}

bool UnseenStepsChained(MeanWindow& means, DeviationWindow& deviations, const StepSpans& spans,
                        int64_t steps, const NoiseValuesOver& values, const RunChecks& checks,
                        double* sums, float* out) {
  int64_t check = checks.first;
  for (int64_t k = 0; k < steps;) {
    // A part ends just after the next check's step. With first 127, every 128 and 300 steps, the
    // parts are 128, 128 and 44, and stop is asked after steps 127 and 255.
    const int64_t part = std::min(steps, check + 1) - k;
    StepsInsideOf<false>(means, deviations, spans.From(k), part, values, sums, out + k);
    k += part;
    if (k == check + 1) {
      if (checks.stop(checks.context)) return false;
      check += checks.every;
    }
  }
  return true;
}

// After false the windows are not fit to go on from: the vector forms may have stepped past the
// check that ended the run.
bool StepsUnseen(MeanWindow& means, DeviationWindow& deviations, const StepSpans& spans,
                 int64_t steps, const NoiseValuesOver& values, const RunChecks& checks,
                 double* sums, float* out) {
  static const UnseenStepsForm form =
      RMSNOISE_WIDEST_FORM_FOR_PROCESSOR(UnseenStepsChained, UnseenStepsAVX2, UnseenStepsAVX512);
  return form(means, deviations, spans, steps, values, checks, sums, out);
}

int64_t StepsInside(MeanWindow& means, DeviationWindow& deviations, const StepSpans& spans,
                    int64_t steps, bool lookAtLeaving, const NoiseValuesOver& values, double* sums,
                    float* out) {
  if (lookAtLeaving) return StepsInsideOf<true>(means, deviations, spans, steps, values, sums, out);
  // A run of no more than 128 steps; its first check would fall after them.
  const RunChecks none{steps, 128, nullptr, nullptr};
  // The answer can be dropped: the check at index steps lies past the last step, steps - 1, so the
  // null stop is not called.
  StepsUnseen(means, deviations, spans, steps, values, none, sums, out);
  return steps;
}

int64_t StepsAtEdges(MeanWindow& means, DeviationWindow& deviations, const StepSpans& spans,
                     bool leaves, int64_t steps, double* sums, int32_t* counts) {
  RunState run = Begin(means, deviations);
  double* const ringEnd = deviations.terms + deviations.slots;
  int64_t k = 0;
  for (; k < steps; ++k) {
    const double leavingTerm = leaves ? *run.at : 0.0;
    const double meanOut = spans.meanLeaving != nullptr ? double(spans.meanLeaving[k]) : 0.0;
    if (!std::isfinite(leavingTerm + meanOut)) break;
    if (spans.meanLeaving != nullptr) {
      run.meanSum -= meanOut;
      --run.meanCount;
    }
    if (spans.meanEntering != nullptr) {
      run.meanSum += double(spans.meanEntering[k]);
      ++run.meanCount;
    }
    const float mean = float(run.meanSum / double(run.meanCount));
    if (leaves) --run.count;
    // When nothing enters, a zero term still takes the slot, so that the ring moves on by one and
    // no old term stays behind.
    double enteringTerm = 0.0;
    if (spans.entering != nullptr) {
      const double d = double(spans.entering[k]) - double(mean);
      enteringTerm = d * d;
      ++run.count;
    }
    *run.at = enteringTerm;
    if (++run.at == ringEnd) run.at = deviations.terms;
    run.deviations = (enteringTerm + run.deviations) - leavingTerm;
    sums[k] = run.deviations;
    counts[k] = run.count;
  }
  End(run, means, deviations);
  return k;
}
