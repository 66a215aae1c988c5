// The RMS of a sum of squares over count samples, less the magnitude of the source offset.
#pragma once

#include <cmath>
#include <cstdint>

// A sum that rounding has made negative gives 0.
inline float RMSValue(double sum, int32_t count, double offset) {
  if (sum < 0.0) return 0.0f;
  return float(std::sqrt(sum / count) - std::fabs(offset));
}

// The magnitude of a sample: a value below zero is negated, any other is copied.
inline float Magnitude(float x) {
  return x < 0.0f ? -x : x;
}
