// The inner loops of RMS over runs of samples in memory. Each running sum moves one sample at
// a time, in order, as the definitions say; what does not depend on the sum before it (the
// divisions and square roots of outputs, the sums of separate windows) is done several at a
// time, in vector registers or in chains that run side by side, with the same bits.
#pragma once

#include <cstdint>

#include "framework/vector_forms.h"

// out[k] = RMSValue(sums[k], count, offset) for k from 0 to length − 1.
using ShowRMSForm = void (*)(const double* sums, int32_t length, int32_t count, double offset,
                             float* out);
void ShowRMSSSE2(const double* sums, int32_t length, int32_t count, double offset, float* out);
#if RMSNOISE_AVX2_FORMS
void ShowRMSAVX2(const double* sums, int32_t length, int32_t count, double offset, float* out);
#endif
// The form for this processor.
ShowRMSForm ShowRMS();

// The steps of a moving window over a run where a sample leaves and one enters at every
// output, with the window's count fixed: sum = ((entering[k] + offset)² + sum) −
// (leaving[k] + offset)², then out[k] = RMSValue(sum, count, offset), for k from 0 to
// length − 1; answers the last sum.
using MoveShowingRMSForm = double (*)(const float* leaving, const float* entering, int32_t length,
                                      double sum, int32_t count, double offset, float* out);
double MoveShowingRMSSSE2(const float* leaving, const float* entering, int32_t length, double sum,
                          int32_t count, double offset, float* out);
#if RMSNOISE_AVX2_FORMS
double MoveShowingRMSAVX2(const float* leaving, const float* entering, int32_t length, double sum,
                          int32_t count, double offset, float* out);
#endif
// The form for this processor.
MoveShowingRMSForm MoveShowingRMS();

// The same steps without outputs; answers the last sum.
double MoveSquareSum(const float* leaving, const float* entering, int32_t length, double sum,
                     double offset);

// The sums of squares of `windows` consecutive windows of n samples from x on, each from 0
// with one sample at a time in order, into sums.
void SumWholeWindows(const float* x, int32_t n, int32_t windows, double offset, double* sums);

// The number of samples from x on, up to length, before the first NaN or infinity.
int32_t FiniteRunLength(const float* x, int32_t length);
