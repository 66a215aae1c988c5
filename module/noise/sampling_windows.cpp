#include "noise/sampling_windows.h"

#include <algorithm>
#include <cmath>

namespace {

// The most sums of a plain run kept before their outputs are formed together.
constexpr int32_t kOutputRun = 256;

}  // namespace

SamplingMovingWindow::SamplingMovingWindow(float* ring, float* means, int32_t n,
                                           const NoiseValueForm& value,
                                           const SamplingWindowState& state)
    : ring_(ring),
      means_(means),
      n_(n),
      value_(value),
      valueWhenFull_(value, n),
      perSampleWhenFull_(1.0 / double(n)),
      position_(state.position),
      filled_(state.filled),
      sum_(state.sum),
      deviations_(state.deviations),
      current_(state.current) {}

void SamplingMovingWindow::Push(const float* in, int32_t count, float* out) {
  for (int32_t k = 0; k < count;) {
    // A plain run either fills the ring or runs full.
    int32_t steps = count - k;
    int32_t done = 0;
    if (!sum_.split() && !deviations_.split()) {
      if (filled_ == n_) {
        steps = std::min(steps, kOutputRun);
        done = PlainRun<true>(in + k, steps, out + k);
      } else {
        steps = std::min(steps, n_ - filled_);
        done = PlainRun<false>(in + k, steps, out + k);
      }
    }
    k += done;
    if (done < steps) {
      SplitStep(in[k], out + k);
      ++k;
    }
  }
}

SamplingWindowState SamplingMovingWindow::state() const {
  return {position_, filled_, sum_.Value(), deviations_.Value(), current_};
}

// Samples while both sums are plain, up to the first whose leaving sample or mean is NaN or
// infinite; answers how many were taken. The stored mean enters both terms, so that a sample
// leaves the sum with the term it entered with.
template <bool kFull>
int32_t SamplingMovingWindow::PlainRun(const float* in, int32_t count, float* out) {
  float* const ring = ring_;
  float* const means = means_;
  int32_t position = position_;
  double sum = sum_.plain();
  double deviations = deviations_.plain();
  int32_t filled = filled_;
  double sums[kOutputRun];
  int32_t k = 0;
  for (; k < count; ++k) {
    const double x = in[k];
    const double old = ring[position];
    const double leaving = old - double(means[position]);
    if (!std::isfinite(leaving)) break;
    ring[position] = in[k];
    sum = (x + sum) - old;
    if (!kFull) ++filled;
    const float mean = float(kFull ? sum * perSampleWhenFull_ : sum / double(filled));
    means[position] = mean;
    if (++position == n_) position = 0;
    const double entering = x - double(mean);
    deviations = (entering * entering + deviations) - leaving * leaving;
    if constexpr (kFull) {
      sums[k] = deviations;
    } else {
      out[k] = value_(deviations, filled);
    }
  }
  if constexpr (kFull) {
    if (k > 0) valueWhenFull_.Run(sums, k, out);
  }
  if (k > 0) current_ = out[k - 1];
  sum_.SetPlain(sum);
  deviations_.SetPlain(deviations);
  filled_ = filled;
  position_ = position;
  return k;
}

// One sample with either sum split, or with a NaN or infinite value leaving: a sum that such a
// value leaves is summed afresh from the rings as they stand after the sample (slots not yet
// written hold 0.0 in both).
void SamplingMovingWindow::SplitStep(float sample, float* out) {
  const double x = sample;
  const double old = ring_[position_];
  const double leaving = old - double(means_[position_]);
  ring_[position_] = sample;
  const bool full = filled_ == n_;
  if (!full) ++filled_;
  sum_.Slide(x, old, [&](SplitSum& fresh) {
    for (int32_t k = 0; k < n_; ++k) fresh.Add(ring_[k]);
    return true;
  });
  const double sum = sum_.Value();
  const float mean = float(full ? sum * perSampleWhenFull_ : sum / double(filled_));
  means_[position_] = mean;
  const double entering = x - double(mean);
  deviations_.Slide(entering * entering, leaving * leaving, [&](SplitSum& fresh) {
    for (int32_t k = 0; k < n_; ++k) {
      const double d = double(ring_[k]) - double(means_[k]);
      fresh.Add(d * d);
    }
    return true;
  });
  if (++position_ == n_) position_ = 0;
  const double shown = deviations_.Value();
  current_ = full ? valueWhenFull_(shown) : value_(shown, filled_);
  *out = current_;
}

SamplingBlockWindow::SamplingBlockWindow(float* ring, int32_t n, const NoiseValueForm& value,
                                         const SamplingWindowState& state)
    : ring_(ring), n_(n), value_(value), state_(state) {}

namespace {

// The block window's steps, on a copy of its state that the compiler can keep in registers:
// the stores to the ring and the outputs cannot change a local.
struct BlockRing {
  float* ring;
  int32_t n;
};

void TakeSamples(const BlockRing& b, SamplingWindowState& state, const float* in, int32_t count) {
  float* const ring = b.ring + state.position;
  double sum = state.sum;
  for (int32_t k = 0; k < count; ++k) {
    const double old = ring[k];
    ring[k] = in[k];
    sum = (double(in[k]) + sum) - old;
  }
  state.sum = sum;
  state.filled = std::min(state.filled + count, b.n);
  state.position += count;
}

// Takes samples from slot 0 on, with the whole ring holding the window just completed: its
// squared deviations are summed in slot order, those of the slots taken as they are read.
double TakeReadingWindow(const BlockRing& b, SamplingWindowState& state, const float* in,
                         int32_t count) {
  const double mean = state.sum / double(b.n);
  double sum = state.sum;
  double squares = 0.0;
  int32_t k = 0;
  for (; k < count; ++k) {
    const double old = b.ring[k];
    const double d = old - mean;
    squares += d * d;
    b.ring[k] = in[k];
    sum = (double(in[k]) + sum) - old;
  }
  for (; k < b.n; ++k) {
    const double d = double(b.ring[k]) - mean;
    squares += d * d;
  }
  state.sum = sum;
  state.position = count;
  return squares;
}

// The ring holds the window just completed: its mean, and its squared deviations from it.
double CompleteWindow(const BlockRing& b, SamplingWindowState& state) {
  state.position = 0;
  if (!std::isfinite(state.sum)) {
    double fresh = 0.0;
    for (int32_t k = 0; k < b.n; ++k) fresh += double(b.ring[k]);
    state.sum = fresh;
  }
  const double mean = state.sum / double(state.filled);
  double squares = 0.0;
  for (int32_t k = 0; k < state.filled; ++k) {
    const double d = double(b.ring[k]) - mean;
    squares += d * d;
  }
  return squares;
}

}  // namespace

void SamplingBlockWindow::Push(const float* in, int32_t count, float* out) {
  const BlockRing b{ring_, n_};
  SamplingWindowState state = state_;
  // A window completed inside the call, whose deviations are summed as the next samples take
  // its slots; its value is written at its last sample once they are.
  bool pending = false;
  for (int32_t k = 0; k < count;) {
    const int32_t steps = std::min(count - k, n_ - state.position);
    if (pending) {
      state.deviations = TakeReadingWindow(b, state, in + k, steps);
      state.current = value_(state.deviations, n_);
      out[k - 1] = state.current;
    } else {
      TakeSamples(b, state, in + k, steps);
    }
    std::fill_n(out + k, steps, state.current);
    k += steps;
    pending = state.position == n_ && k < count && state.filled == n_ && std::isfinite(state.sum);
    if (pending) {
      state.position = 0;
    } else if (state.position == n_) {
      state.deviations = CompleteWindow(b, state);
      state.current = value_(state.deviations, state.filled);
      out[k - 1] = state.current;
    }
  }
  state_ = state;
}

SamplingWindowState SamplingBlockWindow::state() const {
  return state_;
}
