// What the sampling outputs should be, from the definitions: the trailing windows that end at a
// sample, summed afresh in long double over the last samples of the session.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

// The last 131072 samples of a session, by their index counted from the first: enough for two
// windows of the longest length before a sample anywhere in the run just handed over.
class SampleHistory {
 public:
  void Push(float x) { ring_[size_t(count_++) & kMask] = x; }
  // The sample at index t, one of the last 131072.
  float operator[](int64_t t) const { return ring_[size_t(t) & kMask]; }
  int64_t count() const { return count_; }

 private:
  static constexpr size_t kMask = 131071;
  std::vector<float> ring_ = std::vector<float>(kMask + 1);
  int64_t count_ = 0;
};

// The RMS of the samples from..to.
inline double RMSOver(const SampleHistory& x, int64_t from, int64_t to) {
  long double squares = 0.0L;
  for (int64_t i = from; i <= to; ++i) squares += (long double)x[i] * x[i];
  return double(std::sqrt(squares / (long double)(to - from + 1)));
}

// The standard deviation of the samples from..to about their mean.
inline double DeviationOver(const SampleHistory& x, int64_t from, int64_t to) {
  long double sum = 0.0L;
  for (int64_t i = from; i <= to; ++i) sum += x[i];
  const long double mean = sum / (long double)(to - from + 1);
  long double squares = 0.0L;
  for (int64_t i = from; i <= to; ++i) squares += (x[i] - mean) * (x[i] - mean);
  return double(std::sqrt(squares / (long double)(to - from + 1)));
}

// The first sample of the trailing window of n that ends at t (the session's first sample while
// fewer than n have arrived).
inline int64_t WindowStart(int64_t t, int32_t n) {
  return std::max<int64_t>(t - n + 1, 0);
}

// The last sample of the last block of n completed at t, or -1 before the first completes.
inline int64_t LastCompleted(int64_t t, int32_t n) {
  return t + 1 < n ? -1 : t - (t + 1) % n;
}

// The moving Noise output at t: the spread over the window ending at t of each sample about
// mu(i), the mean (rounded to a float) of the window that ends at that sample.
inline double MovingNoiseAt(const SampleHistory& x, int64_t t, int32_t n) {
  const int64_t from = WindowStart(t, n);
  // The sum of the window that ends just before from, slid one sample at a time.
  long double sum = 0.0L;
  for (int64_t i = std::max<int64_t>(from - n, 0); i < from; ++i) sum += x[i];
  long double squares = 0.0L;
  for (int64_t i = from; i <= t; ++i) {
    sum += x[i];
    if (i - n >= 0) sum -= x[i - n];
    const float mu = float(sum / (long double)(i - WindowStart(i, n) + 1));
    const double d = double(x[i]) - double(mu);
    squares += (long double)d * d;
  }
  return double(std::sqrt(squares / (long double)(t - from + 1)));
}
