// The sums of the moving Noise window over recorded data, stepped over runs of samples. Each
// sample i is compared with mu(i), the mean of its mean window, and the output window's sum of
// squared deviations keeps, in a ring with a slot per position, the term each position entered
// with, so that it leaves with that very term.
//
// A run is given as spans of floats, one per stream of positions: a null span is a stream
// outside the stretch, which takes part in nothing. The runs here keep both sums plain and stop
// before a NaN or infinite value would leave a sum; the caller takes such a step with the
// split sums of running_sum.h.
#pragma once

#include <cstdint>

#include "framework/vector_forms.h"
#include "noise/noise_value.h"
#include "noise/running_sum.h"

// The sum and count of the stretch samples in a mean window.
struct MeanWindow {
  RunningSum sum;
  int32_t count = 0;

  float Mean() const { return float(sum.Value() / double(count)); }

  // Slides the window one position: the sample at leaving leaves and the one at entering
  // enters (null: outside the stretch). afresh(parts) sums the window after the step when a
  // NaN or infinite value leaves a plain sum; false when it cannot.
  template <class Afresh>
  bool Slide(const float* leaving, const float* entering, Afresh afresh) {
    double out = 0.0;
    double in = 0.0;
    if (leaving != nullptr) {
      out = *leaving;
      --count;
    }
    if (entering != nullptr) {
      in = *entering;
      ++count;
    }
    return sum.Slide(in, out, afresh);
  }
};

// The sum of squared deviations over the output window, its count of stretch samples, and the
// ring of terms: slot is the one the next step reads and writes.
struct DeviationWindow {
  double* terms;
  int32_t slots;
  int32_t slot = 0;
  RunningSum sum;
  int32_t count = 0;
};

// The spans of one run of running steps: the samples entering the output window, and those
// leaving and entering the mean window.
struct StepSpans {
  const float* entering;
  const float* meanLeaving;
  const float* meanEntering;

  // The spans from step k of the run on.
  StepSpans From(int64_t k) const { return {entering + k, meanLeaving + k, meanEntering + k}; }
};

// Slides the mean window over a run of the preparation, where what leaves was in the first sum,
// storing each mean in means[0], means[1], ...; answers the steps taken. With lookAtLeaving the
// run stops before a NaN or infinite sample leaves. Where both spans are given the count stays
// and the division by it is made once.
int64_t PrepareMeans(MeanWindow& window, const float* leaving, const float* entering, int64_t steps,
                     bool lookAtLeaving, double* means);

// The forms of PrepareMeans over a run where both spans are given and what leaves is not looked
// at, each with the bits of the steps one at a time: the plain loop (every x86 build), and on
// x86-64 the AVX2 and AVX-512 forms (moving_lanes.cpp, moving_lanes_avx512.cpp), of which
// PrepareMeans takes the widest the processor runs.
using PrepareForm = void (*)(MeanWindow& window, const float* leaving, const float* entering,
                             int64_t steps, double* means);
void PrepareInsideChained(MeanWindow& window, const float* leaving, const float* entering,
                          int64_t steps, double* means);
#if RMSNOISE_AVX2_FORMS
void PrepareInsideAVX2(MeanWindow& window, const float* leaving, const float* entering,
                       int64_t steps, double* means);
#endif
#if RMSNOISE_AVX512_FORMS
void PrepareInsideAVX512(MeanWindow& window, const float* leaving, const float* entering,
                         int64_t steps, double* means);
#endif

// Running steps over a run where every stream lies in the stretch and a term leaves at each
// step: the counts stay, and the mean's division is made once. out[k] is the value of the sum of
// squared deviations after step k, over deviations.count samples; sums is room for the steps'
// sums. The values are formed a chunk at a time with vector instructions, between the steps,
// so that their square roots overlap with the sums. With lookAtLeaving the run stops before a NaN
// or infinite value would leave either sum; answers the steps taken.
int64_t StepsInside(MeanWindow& means, DeviationWindow& deviations, const StepSpans& spans,
                    int64_t steps, bool lookAtLeaving, const NoiseValuesOver& values, double* sums,
                    float* out);

// The checks a long run makes between its steps: after step `first` and after every `every`
// steps from there (a multiple of 8), stop(context) answers whether the run ends there.
struct RunChecks {
  int64_t first;
  int64_t every;
  bool (*stop)(void* context);
  void* context;
};

// Running steps over a run as StepsInside takes them without looking at what leaves, of any
// length, with the checks between them; sums is room for 128 sums. Answers false when a check
// ends the run, with the outputs written up to that step and the windows of no further use.
bool StepsUnseen(MeanWindow& means, DeviationWindow& deviations, const StepSpans& spans,
                 int64_t steps, const NoiseValuesOver& values, const RunChecks& checks,
                 double* sums, float* out);

// The forms of StepsUnseen, each with the bits of the steps one at a time: the chain step by
// step, a chunk of values at a time (every x86 build), and on x86-64 the AVX2 and AVX-512 forms
// (moving_lanes.cpp, moving_lanes_avx512.cpp), of which StepsUnseen takes the widest the
// processor runs.
using UnseenStepsForm = bool (*)(MeanWindow& means, DeviationWindow& deviations,
                                 const StepSpans& spans, int64_t steps,
                                 const NoiseValuesOver& values, const RunChecks& checks,
                                 double* sums, float* out);
bool UnseenStepsChained(MeanWindow& means, DeviationWindow& deviations, const StepSpans& spans,
                        int64_t steps, const NoiseValuesOver& values, const RunChecks& checks,
                        double* sums, float* out);
#if RMSNOISE_AVX2_FORMS
bool UnseenStepsAVX2(MeanWindow& means, DeviationWindow& deviations, const StepSpans& spans,
                     int64_t steps, const NoiseValuesOver& values, const RunChecks& checks,
                     double* sums, float* out);
#endif
#if RMSNOISE_AVX512_FORMS
bool UnseenStepsAVX512(MeanWindow& means, DeviationWindow& deviations, const StepSpans& spans,
                       int64_t steps, const NoiseValuesOver& values, const RunChecks& checks,
                       double* sums, float* out);
#endif

// Running steps over a run near the stretch's bounds, where a span may be null and no term
// leaves unless leaves: counts[k] is the count of sums[k]. The run stops before a NaN or
// infinite value would leave either sum; answers the steps taken.
int64_t StepsAtEdges(MeanWindow& means, DeviationWindow& deviations, const StepSpans& spans,
                     bool leaves, int64_t steps, double* sums, int32_t* counts);
