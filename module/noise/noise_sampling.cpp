// Noise during sampling.
#include "noise/noise_extension.h"

void NoiseExtension::SamplingEvent(int16_t, LocalDataType**) {}

void NoiseExtension::ComputeSampling(int16_t, int16_t, int16_t, int16_t, float* const*,
                                     float* const*, LocalDataType**) {}
