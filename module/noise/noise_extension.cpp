#include "noise/noise_extension.h"

// The one object of the Noise function, constant-initialised before any entry call.
NoiseExtension gNoiseExtension;
