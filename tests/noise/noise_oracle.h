// Noise values straight from their definitions: every mean and every sum of squared deviations
// summed afresh, in double precision.
#pragma once

#include <cstdint>
#include <vector>

struct OracleForm {
  int32_t n;  // window length in samples, before any cut to the stretch
  bool blockMode;
  bool alignTrailing;
  bool power;
};

// The output at every position of one stretch of samples x. Moving window: the sum over the
// positions i of [p - a, p + b] in the stretch of (x(i) - mu(i))^2, mu(i) the mean, rounded to
// a float, of the stretch samples in [i - h, i - h + n - 1]. Block mode: windows of n laid from
// the stretch's first sample, a trailing window's value shown on the next window.
std::vector<double> RecordedOracle(const std::vector<float>& x, const OracleForm& form);

// The output for each of the samples x, which arrive one at a time from the start of sampling;
// windows are trailing and hold at most n samples. Moving window: each sample of the window
// counts with the mean, rounded to a float, of the window that ended at it. Block mode: 0 until
// the first window of n completes, then the value of the last completed window.
std::vector<double> SamplingOracle(const std::vector<float>& x, int32_t n, bool blockMode,
                                   bool power);

// The shown value of a sum of squared deviations over count samples.
double OracleValue(double sumSqDev, int64_t count, bool power);
