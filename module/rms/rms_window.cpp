#include "rms/rms_window.h"

#include <algorithm>
#include <cstring>

#include "rms/rms_kernels.h"

namespace {

// Samples per step of a full ring: the leaving ones are copied out of the ring first.
constexpr int32_t kRingRun = 256;

// sum + the squares of the adjusted samples of x, one at a time in order.
double AddSquares(std::span<const float> x, double offset, double sum) {
  for (float s : x) {
    const double v = Adjusted(s, offset);
    sum = v * v + sum;
  }
  return sum;
}

}  // namespace

void SquareSum::Push(std::span<const float> x) {
  sum_ = AddSquares(x, offset_, sum_);
  count_ += int32_t(x.size());
}

void MovingSquareSum::Enter(std::span<const float> x) {
  sum_ = AddSquares(x, offset_, sum_);
  count_ += int32_t(x.size());
}

void MovingSquareSum::Step(const float* leaving, const float* entering) {
  double in = 0.0;
  double out = 0.0;
  if (leaving != nullptr) {
    const double v = Adjusted(*leaving, offset_);
    out = v * v;
  }
  if (entering != nullptr) {
    const double v = Adjusted(*entering, offset_);
    in = v * v;
  }
  sum_ = (in + sum_) - out;
  count_ += int32_t(entering != nullptr) - int32_t(leaving != nullptr);
}

int32_t MovingSquareSum::Move(std::span<const float> leaving, std::span<const float> entering,
                              std::span<float> out) {
  const int32_t length = FiniteRunLength(leaving.data(), int32_t(leaving.size()));
  if (length > 0) {
    sum_ = MoveShowingRMS()(leaving.data(), entering.data(), length, sum_, count_, offset_,
                            out.data());
  }
  return length;
}

void MovingSquareSum::AddToSum(std::span<const float> x) {
  sum_ = AddSquares(x, offset_, sum_);
}

void RMSRing::Push(std::span<const float> x, std::span<float> out) {
  size_t k = 0;
  while (k < x.size()) {
    const int32_t done = state_.filled < n_ ? 0 : PushFull(x.subspan(k), out.subspan(k));
    if (done > 0) {
      k += size_t(done);
    } else {
      out[k] = PushOne(x[k]);
      ++k;
    }
  }
}

float RMSRing::PushOne(float x) {
  const double entering = Adjusted(x, offset_);
  float& slot = slots_[size_t(state_.position)];
  double out = 0.0;
  bool resum = false;
  if (state_.filled >= n_) {
    const double leaving = Adjusted(slot, offset_);
    out = leaving * leaving;
    resum = !std::isfinite(slot);
  }
  state_.sum = (entering * entering + state_.sum) - out;
  slot = x;
  if (resum) state_.sum = AddSquares(slots_, offset_, 0.0);
  if (state_.filled < n_) ++state_.filled;
  if (++state_.position == n_) state_.position = 0;
  if (!blockMode_ || state_.filled < n_ || state_.position == 0) {
    state_.current = RMSValue(state_.sum, state_.filled, offset_);
  }
  return state_.current;
}

// A run over a full ring up to its end slot, before the first NaN or infinity that would
// leave; answers the samples taken (0: none could be).
int32_t RMSRing::PushFull(std::span<const float> x, std::span<float> out) {
  const int32_t position = state_.position;
  float* slots = slots_.data() + position;
  int32_t length = std::min({int32_t(x.size()), n_ - position, kRingRun});
  length = FiniteRunLength(slots, length);
  if (length == 0) return 0;
  // The leaving samples aside, the entering ones into their slots, before any output is
  // written (out may be x).
  float leaving[kRingRun];
  std::memcpy(leaving, slots, size_t(length) * sizeof(float));
  std::memcpy(slots, x.data(), size_t(length) * sizeof(float));
  const bool completes = position + length == n_;
  if (blockMode_) {
    state_.sum = MoveSquareSum(leaving, slots, length, state_.sum, offset_);
    std::fill(out.begin(), out.begin() + length, state_.current);
    if (completes) out[size_t(length - 1)] = state_.current = RMSValue(state_.sum, n_, offset_);
  } else {
    state_.sum = MoveShowingRMS()(leaving, slots, length, state_.sum, n_, offset_, out.data());
    state_.current = out[size_t(length - 1)];
  }
  state_.position = completes ? 0 : position + length;
  return length;
}
