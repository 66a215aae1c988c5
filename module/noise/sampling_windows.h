// The trailing windows of Noise during sampling, over runs of new samples. A ring keeps the
// last n samples and, for the moving window, a second ring the mean that each of them entered
// the sum of squared deviations with. Every slot of a ring reads 0.0 before its first write:
// until the ring is full, each sample takes the old contents of its slot out of the sums.
#pragma once

#include <cstdint>

#include "framework/vector_forms.h"
#include "noise/noise_value.h"
#include "noise/running_sum.h"

// What the settings record keeps of a window between calls.
struct SamplingWindowState {
  int32_t position = 0;     // the ring slot of the next sample
  int32_t filled = 0;       // samples in the ring, up to n
  double sum = 0.0;         // running sum of the ring's samples
  double deviations = 0.0;  // sum of squared deviations
  float current = 0.0f;     // the output shown last
};

// Each sample is compared with the mean of the trailing window that ends at it, and leaves the
// sum of squared deviations with that same mean n samples later. The sums run plain; a NaN or
// infinite value leaving one makes it be summed afresh from the rings and kept split
// (running_sum.h) until the window holds finite values alone, or the call ends.
class SamplingMovingWindow {
 public:
  SamplingMovingWindow(float* ring, float* means, int32_t n, const NoiseValueForm& value,
                       const SamplingWindowState& state);

  // Takes in the count samples from in on and writes the output of each to out.
  void Push(const float* in, int32_t count, float* out);
  SamplingWindowState state() const;

 private:
  template <bool kFull>
  int32_t PlainRun(const float* in, int32_t count, float* out);
  void SplitStep(float x, float* out);

  float* ring_;
  float* means_;
  int32_t n_;
  NoiseValueForm value_;
  // Once the ring is full the count stays n, and the divisions by it are made once.
  NoiseValuesOver valueWhenFull_;
  double perSampleWhenFull_;
  int32_t position_;
  int32_t filled_;
  RunningSum sum_;
  RunningSum deviations_;
  float current_;
};

// The steps of the block window over one call, in each instruction-set form: the running sum
// several samples at a time where its forecasts hold, and the values of completed windows
// several at a time. Every form gives the bits of the steps taken one at a time.
using PushBlockForm = void (*)(float* ring, int32_t n, const NoiseValueForm& value,
                               SamplingWindowState& state, const float* in, int32_t count,
                               float* out);
void PushBlockSSE2(float* ring, int32_t n, const NoiseValueForm& value, SamplingWindowState& state,
                   const float* in, int32_t count, float* out);
#if RMSNOISE_AVX2_FORMS
void PushBlockAVX2(float* ring, int32_t n, const NoiseValueForm& value, SamplingWindowState& state,
                   const float* in, int32_t count, float* out);
#endif
#if RMSNOISE_AVX512_FORMS
void PushBlockAVX512(float* ring, int32_t n, const NoiseValueForm& value,
                     SamplingWindowState& state, const float* in, int32_t count, float* out);
#endif

// Windows of n samples counted from the start of sampling: every sample shows the value of the
// last window completed, 0.0 before the first. The running sum of the samples runs across
// windows; a window whose sum is NaN or infinite when it completes is summed afresh.
class SamplingBlockWindow {
 public:
  SamplingBlockWindow(float* ring, int32_t n, const NoiseValueForm& value,
                      const SamplingWindowState& state);

  void Push(const float* in, int32_t count, float* out);
  SamplingWindowState state() const;

 private:
  float* ring_;
  int32_t n_;
  NoiseValueForm value_;
  SamplingWindowState state_;
};
