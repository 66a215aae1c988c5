// The window length in samples of a length in seconds, for a block's sample interval.
#pragma once

#include <cstdint>

#include "toolbox/numbers.h"

// Nearest integer, halves away from zero; saturating, so a zero or tiny interval gives a huge
// window (cut to the stretch or the ring limit by the caller) and no undefined arithmetic.
inline int32_t WindowSamplesFor(double windowSeconds, double sampleInterval) {
  return roundtol(windowSeconds / sampleInterval);
}
