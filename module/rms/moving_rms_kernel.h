// The inner loop of a moving RMS window over a run where a sample leaves and one enters at
// every output, with the window's count fixed: the running sum of squares moves one sample at
// a time, in order, and each output is the RMS of the sum after its step. The sums of a chunk
// are formed first and then divided and rooted together in vector registers, since the
// outputs do not depend on each other.
#pragma once

#include <cstdint>

#include "framework/vector_forms.h"

// sum = ((entering[k] + offset)² + sum) − (leaving[k] + offset)², then out[k] =
// RMSValue(sum, count, offset), for k from 0 to length − 1; answers the last sum.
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

// The number of samples from x on, up to length, before the first NaN or infinity.
int32_t FiniteRunLength(const float* x, int32_t length);

// sum = ((entering[k] + offset)² + sum) − (leaving[k] + offset)² for k from 0 to length − 1;
// answers the last sum.
double MoveSquareSum(const float* leaving, const float* entering, int32_t length, double sum,
                     double offset);
