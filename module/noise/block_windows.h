// Noise values of whole windows in block mode, over samples held in one span.
#pragma once

#include <cstdint>

#include "noise/noise_value.h"

// The mean of a window, and its squared deviations from it, each summed as SumRun sums a run.
double WindowDeviations(const float* x, int64_t n);

// The values of count consecutive windows of n samples from x on, window i's at values[i].
// Short windows are done four at a time with vector instructions where the processor has them,
// each lane summing as WindowDeviations does, so that the bits are those of one at a time.
void WindowValues(const float* x, int32_t n, int64_t count, const NoiseValueForm& form,
                  float* values);
