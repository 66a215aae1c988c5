// Noise over recorded data.
#include "noise/noise_extension.h"

void NoiseExtension::ComputeRecorded(Handle, Handle, int16_t, int16_t, int16_t, bool,
                                     LocalDataType**) {}
