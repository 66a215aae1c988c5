// The sums that start a moving window's request, each summed as SumRun sums a run (four partial
// sums, the samples short of four added to the first): the samples of a run, and the squared
// deviations of a run's samples from their means. The plain loop (every x86 build), and on
// x86-64 an AVX2 form whose four lanes are the four partial sums, which the sums without a
// suffix take where the processor runs it; both give the same bits.
#pragma once

#include <cstdint>

#include "framework/vector_forms.h"

// The sum of double(x[k]) over the count samples from x on.
double SumOfSamples(const float* x, int64_t count);
// The sum of (double(x[k]) - means[k])², each square written over its mean.
double SumOfDeviations(const float* x, double* means, int64_t count);

double SumOfSamplesPlain(const float* x, int64_t count);
double SumOfDeviationsPlain(const float* x, double* means, int64_t count);
#if RMSNOISE_AVX2_FORMS
double SumOfSamplesAVX2(const float* x, int64_t count);
double SumOfDeviationsAVX2(const float* x, double* means, int64_t count);
#endif
