// Plain loops that compute the same moving-window outputs over one stretch held in one array:
// the yardstick the module's throughput is measured against.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

// Trailing moving RMS: sum = (in² + sum) − out², then sqrt(sum / count), per output.
inline void ReferenceMovingRMS(const std::vector<float>& x, int32_t n, std::vector<float>& out) {
  double sum = 0.0;
  int32_t count = 0;
  const int32_t length = int32_t(x.size());
  for (int32_t j = 0; j < length; ++j) {
    const double in = x[size_t(j)];
    double leaving = 0.0;
    if (j >= n) {
      leaving = x[size_t(j - n)];
    } else {
      ++count;
    }
    sum = (in * in + sum) - leaving * leaving;
    out[size_t(j)] = float(std::sqrt(sum / count));
  }
}

// Trailing moving standard deviation with two running sums, one divide and one square root
// per output.
inline void ReferenceMovingSD(const std::vector<float>& x, int32_t n, std::vector<float>& out) {
  double s1 = 0.0;
  double s2 = 0.0;
  int32_t count = 0;
  const int32_t length = int32_t(x.size());
  for (int32_t j = 0; j < length; ++j) {
    const double in = x[size_t(j)];
    s1 += in;
    s2 += in * in;
    if (j >= n) {
      const double leaving = x[size_t(j - n)];
      s1 -= leaving;
      s2 -= leaving * leaving;
    } else {
      ++count;
    }
    const double variance = (s2 - s1 * s1 / count) / count;
    out[size_t(j)] = float(std::sqrt(variance > 0 ? variance : 0.0));
  }
}
