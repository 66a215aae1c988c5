#include "noise/sampling_windows.h"

#include <algorithm>
#include <cmath>

#include "noise/block_sampling_lanes.h"
#include "noise/wide_window_groups.h"
#include "noise/window_groups.h"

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

// Samples stepped one at a time after a forecast of the sum misses, before the lanes are tried
// again: data whose sums round unlike the forecasts cost one missed vector in so many samples.
constexpr int32_t kStepsAfterMiss = 256;

// The block window's ring and its length. The steps work on a copy of the window's state that
// the compiler can keep in registers: the stores to the ring and the outputs cannot change a
// local.
struct BlockRing {
  float* ring;
  int32_t n;
};

// One sample taken into its slot; with kReading, the old contents' squared deviation from
// mean added to squares.
template <bool kReading>
double TakeOne(float* slot, float x, double sum, double mean, double& squares) {
  const double old = *slot;
  if constexpr (kReading) {
    const double d = old - mean;
    squares += d * d;
  }
  *slot = x;
  return (double(x) + sum) - old;
}

// Moves sum over count samples taken into slots, whose old contents leave it, in order; with
// kReading, the squared deviations of the old contents from mean are added to squares in slot
// order. Vectors of Lanes where their forecasts hold; after a miss, single steps for a while.
template <class Lanes, bool kReading>
double TakeInto(float* slots, const float* in, int32_t count, double sum, double mean,
                double& squares, int32_t& stepsLeft) {
  int32_t k = 0;
  while (k < count) {
    if (stepsLeft == 0) {
      for (; k + Lanes::kWidth <= count; k += Lanes::kWidth) {
        if (!Lanes::template Take<kReading>(slots + k, in + k, sum, mean, squares)) {
          stepsLeft = kStepsAfterMiss;
          break;
        }
      }
      if (k == count) break;
    }
    // Single steps: those after a miss, or the last samples short of a vector.
    int32_t to = count;
    if (stepsLeft > 0) {
      to = std::min(count, k + stepsLeft);
      stepsLeft -= to - k;
    }
    for (; k < to; ++k) sum = TakeOne<kReading>(slots + k, in[k], sum, mean, squares);
  }
  return sum;
}

// Four at a time, the last four stored where they end: a window's outputs are often few.
void Fill(float* out, int32_t count, float v) {
  if (count < 4) {
    for (int32_t k = 0; k < count; ++k) out[k] = v;
    return;
  }
  const __m128 four = _mm_set1_ps(v);
  for (int32_t k = 0; k < count - 4; k += 4) _mm_storeu_ps(out + k, four);
  _mm_storeu_ps(out + count - 4, four);
}

template <class Lanes>
void TakeSamples(const BlockRing& b, SamplingWindowState& state, const float* in, int32_t count,
                 int32_t& stepsLeft) {
  double unused = 0.0;
  state.sum =
      TakeInto<Lanes, false>(b.ring + state.position, in, count, state.sum, 0.0, unused, stepsLeft);
  state.filled = std::min(state.filled + count, b.n);
  state.position += count;
}

// Takes samples from slot 0 on, with the whole ring holding the window just completed: its
// squared deviations are summed in slot order, those of the slots taken as they are read.
template <class Lanes>
double TakeReadingWindow(const BlockRing& b, SamplingWindowState& state, const float* in,
                         int32_t count, int32_t& stepsLeft) {
  const double mean = state.sum / double(b.n);
  double squares = 0.0;
  state.sum = TakeInto<Lanes, true>(b.ring, in, count, state.sum, mean, squares, stepsLeft);
  for (int32_t k = count; k < b.n; ++k) {
    const double d = double(b.ring[k]) - mean;
    squares += d * d;
  }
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

// The windows completed in a call, not yet shown: their sums of squared deviations, their
// counts and the positions of their last samples. Their values are formed several at a time
// when the batch is full or the call ends, and only then written out, so that no division or
// square root holds up the windows that follow.
template <class Lanes>
class CompletedWindows {
 public:
  CompletedWindows(const NoiseValueForm& value, float shown, float* out)
      : value_(value), shown_(shown), out_(out) {}

  float shown() const { return shown_; }

  void Add(double deviations, int32_t count, int32_t last) {
    if (size_ == kBatch) Show(last);
    sums_[size_] = deviations;
    counts_[size_] = double(count);
    lasts_[size_] = last;
    ++size_;
  }

  // Adds windows of n samples while step gives them: step(deviations, last) answers 0 for none
  // (and stop), 1 for one, 2 for one and stop. The batch's length stays in a local meanwhile,
  // which a tight step keeps in a register.
  template <class Step>
  void AddWhile(int32_t n, Step&& step) {
    int32_t size = size_;
    for (;;) {
      double deviations = 0.0;
      int32_t last = 0;
      const int taken = step(deviations, last);
      if (taken == 0) break;
      if (size == kBatch) {
        size_ = size;
        Show(last);
        size = 0;
      }
      sums_[size] = deviations;
      counts_[size] = double(n);
      lasts_[size] = last;
      ++size;
      if (taken == 2) break;
    }
    size_ = size;
  }

  // Writes the outputs up to start and answers where they go on, for the caller to write;
  // Written then says how far it wrote and the value it showed last.
  float* ShowFrom(int32_t start) {
    Show(start);
    return out_ + start;
  }
  void Written(int32_t end, float shown) {
    written_ = end;
    shown_ = shown;
  }

  // Writes the outputs up to end: each sample shows the last window completed at or before it.
  void Show(int32_t end) {
    if (value_.power) {
      FormValues<true>();
    } else {
      FormValues<false>();
    }
    for (int32_t j = 0; j < size_; ++j) {
      Fill(out_ + written_, lasts_[j] - written_, shown_);
      shown_ = values_[j];
      written_ = lasts_[j];
    }
    Fill(out_ + written_, end - written_, shown_);
    written_ = end;
    size_ = 0;
  }

 private:
  static constexpr int32_t kBatch = 64;

  template <bool kPower>
  void FormValues() {
    int32_t j = 0;
    for (; j + Lanes::kWidth <= size_; j += Lanes::kWidth) {
      Lanes::template Values<kPower>(sums_ + j, counts_ + j, value_.scale, values_ + j);
    }
    for (; j < size_; ++j) values_[j] = value_(sums_[j], int32_t(counts_[j]));
  }

  NoiseValueForm value_;
  float shown_;
  float* out_;
  int32_t written_ = 0;
  int32_t size_ = 0;
  double sums_[kBatch];
  double counts_[kBatch];
  int32_t lasts_[kBatch];
  float values_[kBatch];
};

// No groups of windows: the forms without them.
struct NoWindowGroups {
  static constexpr int32_t kSamples = 0;
};

// Groups of windows of four samples as Groups takes them (window_groups.h,
// wide_window_groups.h) from in[k] on, while the ring holds a window whose deviations are yet
// to be summed and every window taken has samples after it; answers the samples taken.
template <class Groups, class Lanes>
int32_t TakeGroups(const BlockRing& b, const NoiseValueForm& value, SamplingWindowState& state,
                   const float* in, int32_t k, int32_t count, CompletedWindows<Lanes>& completed) {
  const int32_t groups = (count - k - 1) / Groups::kSamples;
  if (groups == 0) return 0;
  float* const out = completed.ShowFrom(k - 1);
  float shown = 0.0f;
  const int32_t taken = value.power
                            ? Groups::template Take<true>(b.ring, in + k, groups, value.scale,
                                                          state.sum, state.deviations, shown, out)
                            : Groups::template Take<false>(b.ring, in + k, groups, value.scale,
                                                           state.sum, state.deviations, shown, out);
  if (taken > 0) completed.Written(k - 1 + Groups::kSamples * taken, shown);
  return Groups::kSamples * taken;
}

template <class Lanes, class Groups>
void PushBlock(const BlockRing& ring, const NoiseValueForm& value, SamplingWindowState& kept,
               const float* in, int32_t count, float* out) {
  const BlockRing b = ring;
  SamplingWindowState state = kept;
  CompletedWindows<Lanes> completed(value, state.current, out);
  int32_t stepsLeft = 0;
  // A window completed inside the call, whose deviations are summed as the next samples take
  // its slots; it is shown from its last sample on once they are.
  bool pending = false;
  for (int32_t k = 0; k < count;) {
    if (pending && b.n == Lanes::kWidth && stepsLeft == 0) {
      int32_t until = count;
      if constexpr (Groups::kSamples > 0) {
        k += TakeGroups<Groups>(b, value, state, in, k, count, completed);
        // A group that missed is taken one window at a time, and then groups are tried again.
        until = k + Groups::kSamples;
      }
      // Windows of one vector each, while the forecasts hold: each is taken as the one before
      // is read, as below, with nothing of the ring left to read after it.
      double sum = state.sum;
      completed.AddWhile(b.n, [&](double& squares, int32_t& last) {
        if (count - k <= b.n || k >= until) return 0;
        const double mean = sum / double(b.n);
        if (!Lanes::template Take<true>(b.ring, in + k, sum, mean, squares)) return 0;
        state.deviations = squares;
        last = k - 1;
        k += b.n;
        return std::isfinite(sum) ? 1 : 2;
      });
      state.sum = sum;
      pending = std::isfinite(sum);
      if (!pending) {
        state.deviations = CompleteWindow(b, state);
        completed.Add(state.deviations, state.filled, k - 1);
        continue;
      }
    }
    if (pending && count - k > b.n) {
      // A whole window with samples after it, taken as the one before is read: the ring is
      // full, so it is read in turn unless its sum is no longer finite.
      state.deviations = TakeReadingWindow<Lanes>(b, state, in + k, b.n, stepsLeft);
      completed.Add(state.deviations, b.n, k - 1);
      k += b.n;
      pending = std::isfinite(state.sum);
    } else {
      const int32_t steps = std::min(count - k, b.n - state.position);
      if (pending) {
        state.deviations = TakeReadingWindow<Lanes>(b, state, in + k, steps, stepsLeft);
        completed.Add(state.deviations, b.n, k - 1);
      } else {
        TakeSamples<Lanes>(b, state, in + k, steps, stepsLeft);
      }
      k += steps;
      pending =
          state.position == b.n && k < count && state.filled == b.n && std::isfinite(state.sum);
    }
    if (pending) {
      state.position = 0;
    } else if (state.position == b.n) {
      state.deviations = CompleteWindow(b, state);
      completed.Add(state.deviations, state.filled, k - 1);
    }
  }
  completed.Show(count);
  state.current = completed.shown();
  kept = state;
}

}  // namespace

// Each form is one function, with the steps of its lanes inlined.
[[gnu::flatten]] void PushBlockSSE2(float* ring, int32_t n, const NoiseValueForm& value,
                                    SamplingWindowState& state, const float* in, int32_t count,
                                    float* out) {
  PushBlock<TwoBlockLanes, NoWindowGroups>({ring, n}, value, state, in, count, out);
}

#if RMSNOISE_AVX2_FORMS
[[gnu::flatten]] RMSNOISE_AVX2 void PushBlockAVX2(float* ring, int32_t n,
                                                  const NoiseValueForm& value,
                                                  SamplingWindowState& state, const float* in,
                                                  int32_t count, float* out) {
  PushBlock<FourBlockLanes, WindowGroups>({ring, n}, value, state, in, count, out);
}
#endif

#if RMSNOISE_AVX512_FORMS
[[gnu::flatten]] RMSNOISE_AVX512 void PushBlockAVX512(float* ring, int32_t n,
                                                      const NoiseValueForm& value,
                                                      SamplingWindowState& state, const float* in,
                                                      int32_t count, float* out) {
  PushBlock<FourBlockLanes, WideWindowGroups>({ring, n}, value, state, in, count, out);
}
#endif

void SamplingBlockWindow::Push(const float* in, int32_t count, float* out) {
  static const PushBlockForm form =
      RMSNOISE_WIDEST_FORM_FOR_PROCESSOR(PushBlockSSE2, PushBlockAVX2, PushBlockAVX512);
  form(ring_, n_, value_, state_, in, count, out);
}

SamplingWindowState SamplingBlockWindow::state() const {
  return state_;
}
