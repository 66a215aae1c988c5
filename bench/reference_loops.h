// Plain loops that compute the same outputs over one stretch held in one array: the yardstick
// the module's throughput is measured against.
#pragma once

#include <algorithm>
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

// Block-mode standard deviation in two plain passes over each window of n (the last may be
// shorter): one for the mean, one for the squared deviations from it; every output of a window
// gets its value.
inline void ReferenceBlockSD(const std::vector<float>& x, int32_t n, std::vector<float>& out) {
  const size_t length = x.size();
  for (size_t w = 0; w < length; w += size_t(n)) {
    const size_t end = std::min(length, w + size_t(n));
    double sum = 0.0;
    for (size_t i = w; i < end; ++i) sum += x[i];
    const double mean = sum / double(end - w);
    double deviations = 0.0;
    for (size_t i = w; i < end; ++i) {
      const double d = double(x[i]) - mean;
      deviations += d * d;
    }
    const float value = float(std::sqrt(deviations / double(end - w)));
    for (size_t i = w; i < end; ++i) out[i] = value;
  }
}
