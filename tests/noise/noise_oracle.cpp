/*
 * Computes expected Noise outputs by summing every window afresh in double, so no rounding carries
 * over from one window to the next. RecordedOracle limits the window to the data and picks block
 * or moving form; SamplingOracle uses only samples up to the current one. All of them turn squared
 * deviations into a value through OracleValue.
 */
#include "noise_oracle.h"

#include <algorithm>
#include <cmath>

double OracleValue(double sumSqDev, int64_t count, bool power) {
  // NaN fails this comparison and passes on to the result. A sum of 8 over 2 samples gives 2, or
  // 4.096 as power.
  if (sumSqDev < 0.0) return 0.0;
  return power ? sumSqDev / (double(count) * 0.9765625) : std::sqrt(sumSqDev / double(count));
}

namespace {

// Mean and squared deviations of x[from..to], summed afresh.
double SpreadOf(const std::vector<float>& x, int64_t from, int64_t to, bool power) {
  double sum = 0.0;
  for (int64_t i = from; i <= to; ++i) sum += x[size_t(i)];
  const double mean = sum / double(to - from + 1);
  double deviations = 0.0;
  for (int64_t i = from; i <= to; ++i) deviations += (x[size_t(i)] - mean) * (x[size_t(i)] - mean);
  return OracleValue(deviations, to - from + 1, power);
}

std::vector<double> BlockOracle(const std::vector<float>& x, int64_t n, const OracleForm& form) {
  const int64_t length = int64_t(x.size());
  std::vector<double> out(x.size());
  std::vector<double> windows;
  // The last window may be short and is divided by its own count: 10 samples with n = 4 give 0..3,
  // 4..7 and 8..9.
  for (int64_t w = 0; w < length; w += n) {
    windows.push_back(SpreadOf(x, w, std::min(w + n - 1, length - 1), form.power));
  }
  for (int64_t p = 0; p < length; ++p) {
    const int64_t m = p / n;
    // Trailing alignment shows the window before: with n = 4, position 5 reads window 0, and
    // positions 0..3 have none and give 0.
    out[size_t(p)] =
        form.alignTrailing ? (m == 0 ? 0.0 : windows[size_t(m - 1)]) : windows[size_t(m)];
  }
  return out;
}

std::vector<double> MovingOracle(const std::vector<float>& x, int64_t n, const OracleForm& form) {
  const int64_t length = int64_t(x.size());
  const int64_t a = form.alignTrailing ? n - 1 : n / 2;
  const int64_t b = n - a - 1;
  // The mean window stays centred even when the output window trails. For n = 4 it is [i - 1, i +
  // 2], while the centred output window is [p - 2, p + 1].
  const int64_t h = (n - 1) / 2;
  std::vector<float> mu(x.size());
  for (int64_t i = 0; i < length; ++i) {
    const int64_t from = std::max<int64_t>(i - h, 0);
    const int64_t to = std::min(i - h + n - 1, length - 1);
    double sum = 0.0;
    for (int64_t k = from; k <= to; ++k) sum += x[size_t(k)];
    mu[size_t(i)] = float(sum / double(to - from + 1));
  }
  std::vector<double> out(x.size());
  for (int64_t p = 0; p < length; ++p) {
    const int64_t from = std::max<int64_t>(p - a, 0);
    const int64_t to = std::min(p + b, length - 1);
    double deviations = 0.0;
    for (int64_t i = from; i <= to; ++i) {
      const double d = double(x[size_t(i)]) - double(mu[size_t(i)]);
      deviations += d * d;
    }
    out[size_t(p)] = OracleValue(deviations, to - from + 1, form.power);
  }
  return out;
}

}  // namespace

std::vector<double> RecordedOracle(const std::vector<float>& x, const OracleForm& form) {
  if (form.n < 2) return std::vector<double>(x.size(), 0.0);
  // The cap also moves the centred windows: n = 100 over 10 samples becomes 10, so position 0
  // covers 0..4.
  const int64_t n = std::min<int64_t>(form.n, int64_t(x.size()));
  return form.blockMode ? BlockOracle(x, n, form) : MovingOracle(x, n, form);
}

std::vector<double> SamplingOracle(const std::vector<float>& x, int32_t n, bool blockMode,
                                   bool power) {
  const int64_t count = int64_t(x.size());
  std::vector<float> mu(x.size());
  for (int64_t t = 0; t < count; ++t) {
    const int64_t from = std::max<int64_t>(t - n + 1, 0);
    double sum = 0.0;
    for (int64_t k = from; k <= t; ++k) sum += x[size_t(k)];
    mu[size_t(t)] = float(sum / double(t - from + 1));
  }
  std::vector<double> out(x.size());
  double shown = 0.0;
  for (int64_t t = 0; t < count; ++t) {
    const int64_t from = std::max<int64_t>(t - n + 1, 0);
    if (blockMode) {
      // Only whole windows get here. With n = 4, samples 0..2 show 0 and samples 3..6 show the
      // first window.
      if ((t + 1) % n == 0) shown = SpreadOf(x, from, t, power);
      out[size_t(t)] = shown;
      continue;
    }
    // Each sample deviates from its own trailing mean, so a NaN at 30 with n = 3 affects outputs
    // 30..34.
    double deviations = 0.0;
    for (int64_t i = from; i <= t; ++i) {
      const double d = double(x[size_t(i)]) - double(mu[size_t(i)]);
      deviations += d * d;
    }
    out[size_t(t)] = OracleValue(deviations, t - from + 1, power);
  }
  return out;
}
