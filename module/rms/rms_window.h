// The window arithmetic of RMS over spans of samples, apart from where the samples come from:
// sums of the squares of the offset-adjusted samples, in double, added one at a time in order.
// A running sum keeps a NaN or an infinity for good, so once one has left a moving window the
// window's samples are summed afresh.
#pragma once

#include <cmath>
#include <cstdint>
#include <span>

#include "rms/rms_value.h"

// A sample moved by the source's offset, in double. An offset of 0 leaves every square as it
// is (x + 0 differs from x only for -0, whose square is the same).
inline double Adjusted(float x, double offset) {
  return double(x) + offset;
}

// A window that samples only enter: a block-mode window, or the first window of a moving run.
class SquareSum {
 public:
  explicit SquareSum(double offset) : offset_(offset) {}

  void Push(float x) {
    const double v = Adjusted(x, offset_);
    sum_ = v * v + sum_;
    ++count_;
  }
  void Push(std::span<const float> x);
  void Reset() {
    sum_ = 0.0;
    count_ = 0;
  }

  double sum() const { return sum_; }
  int32_t count() const { return count_; }
  // Not a number while the window is empty.
  float value() const { return RMSValue(sum_, count_, offset_); }

 private:
  double offset_;
  double sum_ = 0.0;
  int32_t count_ = 0;
};

// A moving window over recorded data: at each output one sample may leave at the back and one
// enter at the front.
class MovingSquareSum {
 public:
  explicit MovingSquareSum(double offset) : offset_(offset) {}

  // The samples of the first window, in order.
  void Enter(std::span<const float> x);
  // One output's step; a sample that does not exist (beyond the stretch) is null.
  void Step(const float* leaving, const float* entering);
  // Steps over a run where a sample leaves and one enters at every output, writing the value
  // after each step to out (all three of one length). Stops before the first NaN or infinity
  // that would leave, which needs Step and a fresh sum; answers the steps made.
  int32_t Move(std::span<const float> leaving, std::span<const float> entering,
               std::span<float> out);
  // Summing afresh: ClearSum, then AddToSum over the window's samples in order; the count
  // stays.
  void ClearSum() { sum_ = 0.0; }
  void AddToSum(std::span<const float> x);

  int32_t count() const { return count_; }
  float value() const { return RMSValue(sum_, count_, offset_); }

 private:
  double offset_;
  double sum_ = 0.0;
  int32_t count_ = 0;
};

// What a sampling window keeps between runs of samples (in the settings record).
struct RingState {
  double sum = 0.0;
  int32_t position = 0;  // the slot the next sample overwrites
  int32_t filled = 0;    // slots that hold samples
  float current = 0.0f;  // the output value in effect
};

// The window of the last n samples during sampling, in a ring of n slots that holds the
// samples as they came, with the running sum of their squares. Moving: every sample shows the
// window that ends with it. Block mode: the growing window while the ring fills, then from
// each sample that completes a window (the ring's last slot written) that window's value.
class RMSRing {
 public:
  RMSRing(std::span<float> slots, double offset, bool blockMode, const RingState& state)
      : slots_(slots),
        n_(int32_t(slots.size())),
        offset_(offset),
        blockMode_(blockMode),
        state_(state) {}

  // Takes a run of samples in order and writes each one's output; out may be x itself.
  void Push(std::span<const float> x, std::span<float> out);

  const RingState& state() const { return state_; }

 private:
  float PushOne(float x);
  int32_t PushFull(std::span<const float> x, std::span<float> out);

  std::span<float> slots_;
  int32_t n_;
  double offset_;
  bool blockMode_;
  RingState state_;
};
