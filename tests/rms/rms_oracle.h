// RMS straight from its definition: every window summed afresh, in double, from the samples
// of one stretch.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

struct RMSWindowing {
  int32_t n;  // window length in samples, before the cut to the stretch
  bool blockMode;
  bool alignTrailing;
  double offset;  // added to every sample, and its magnitude taken from every value
};

inline double RMSOf(const std::vector<float>& x, int32_t from, int32_t to, double offset) {
  double sum = 0;
  for (int32_t i = from; i <= to; ++i) {
    const double s = double(x[size_t(i)]) + offset;
    sum += s * s;
  }
  return std::sqrt(sum / (to - from + 1)) - std::fabs(offset);
}

// The value at every position of the stretch x.
inline std::vector<double> RMSOracle(const std::vector<float>& x, const RMSWindowing& w) {
  const int32_t length = int32_t(x.size());
  std::vector<double> out(x.size());
  if (w.n <= 1) {
    for (int32_t p = 0; p < length; ++p) out[size_t(p)] = std::fabs(x[size_t(p)]);
    return out;
  }
  const int32_t n = std::min(w.n, length);
  for (int32_t p = 0; p < length; ++p) {
    if (!w.blockMode) {
      const int32_t h = w.alignTrailing ? n - 1 : n / 2;
      out[size_t(p)] = RMSOf(x, std::max(p - h, 0), std::min(p + n - h - 1, length - 1), w.offset);
    } else {
      const int32_t k = p / n;
      if (!w.alignTrailing) {
        out[size_t(p)] = RMSOf(x, k * n, std::min(k * n + n - 1, length - 1), w.offset);
      } else if (k == 0) {
        out[size_t(p)] = RMSOf(x, 0, p, w.offset);  // the first window's growing value
      } else {
        out[size_t(p)] = RMSOf(x, (k - 1) * n, k * n - 1, w.offset);
      }
    }
  }
  return out;
}

// Trailing windows during sampling: the last n samples so far; block mode counts windows from
// the first sample and shows the growing value while the first one fills.
inline std::vector<double> RMSSamplingOracle(const std::vector<float>& x, int32_t n, bool blockMode,
                                             double offset) {
  std::vector<double> out(x.size());
  for (int32_t p = 0; p < int32_t(x.size()); ++p) {
    if (!blockMode || p < n) {
      out[size_t(p)] = RMSOf(x, std::max(0, p - n + 1), p, offset);
    } else {
      const int32_t lastComplete = (p + 1) / n * n - 1;
      out[size_t(p)] = RMSOf(x, lastComplete - n + 1, lastComplete, offset);
    }
  }
  return out;
}
