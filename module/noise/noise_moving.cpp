// The output window of position p is W(p) = [p - a, p + b]; each sample i in it is compared with
// mu(i), the mean of the stretch samples in its mean window C(i) = [i - h, i - h + n - 1], the
// same window whichever block of the stretch is asked for. A ring holds mu(i) for the positions
// of the current output window, so that a sample leaves the sum of squared deviations with the
// very term it entered with. Four streams read the source: the samples entering and leaving the
// output window, and those entering and leaving the mean window.
#include "noise/noise_moving.h"

#include <algorithm>
#include <climits>

#include "framework/host_services.h"
#include "framework/module_constants.h"
#include "noise/stretch_stream.h"
#include "toolbox/types.h"

namespace {

constexpr int32_t kAbortCheckMask = 127;
// Runs of running steps end at every abort check, so none is longer than this.
constexpr int32_t kLongestRun = kAbortCheckMask + 1;
// Outputs are formed this many steps after their sums, so that the division and the square
// root of one output overlap with the sums of the next ones.
constexpr int64_t kOutputLag = 8;
constexpr int16_t kSpinStep = 15;

// The sum and count of the stretch samples in the current mean window.
struct MeanWindow {
  double sum = 0.0;
  int32_t count = 0;

  void Leave(float x) {
    sum -= double(x);
    --count;
  }
  void Enter(float x) {
    sum += double(x);
    ++count;
  }
  // One position on where both samples lie in the stretch; the count stays as it is.
  void Slide(float leaving, float entering) { sum += double(entering) - double(leaving); }
  float Mean() const { return float(sum / double(count)); }
};

class MovingWindows {
 public:
  MovingWindows(const NoiseRequest& q, SourceReader& reader, float* ring)
      : q_(q),
        reader_(reader),
        ring_(ring),
        n_(q.n),
        a_(q.alignTrailing ? q.n - 1 : q.n / 2),
        b_(q.n - a_ - 1),
        h_((q.n - 1) / 2),
        windowStart_(q.start - a_),
        first_(std::max(windowStart_, q.relFirst)),
        last_(std::min<int64_t>(q.start + b_, q.relLast)),
        leaving_(q.relFirst, q.relLast, windowStart_),
        entering_(q.relFirst, q.relLast, first_),
        meanLeaving_(q.relFirst, q.relLast, first_ - h_),
        meanEntering_(q.relFirst, q.relLast, first_ - h_) {}

  // Stops at a block whose data cannot be had, or when the user aborts.
  void Run() {
    if (!PrepareMeans()) return;
    if (!FirstOutput()) return;
    RunningSteps();
  }

 private:
  // The ring receives mu(i) for the stretch positions i of W(start), in its slots from
  // i - (start - a) on, and the mean window is left at C(start + b), where the running steps
  // take it on.
  bool PrepareMeans() {
    int32_t slot = int32_t(first_ - windowStart_);
    const SampleSum first =
        SumSamples(meanEntering_, reader_, n_, [](float x, int64_t) { return double(x); });
    if (!first.complete) return false;
    means_.sum = first.sum;
    means_.count = int32_t(first.count);
    ring_[slot] = means_.Mean();
    for (int64_t remaining = q_.start + b_ - first_; remaining > 0;) {
      int64_t steps = remaining;
      if (!meanLeaving_.Ready(reader_, steps) || !meanEntering_.Ready(reader_, steps)) {
        return false;
      }
      slot = meanLeaving_.inside() && meanEntering_.inside() ? PrepareRun<true>(steps, slot)
                                                             : PrepareRun<false>(steps, slot);
      meanLeaving_.Advance(steps);
      meanEntering_.Advance(steps);
      remaining -= steps;
    }
    return true;
  }

  // Slides the mean window over a readied run, storing each mean after the slot given;
  // answers the last slot written. Where both streams lie in the stretch, the count stays as
  // it is and the division by it is made once.
  template <bool kAllInside>
  int32_t PrepareRun(int64_t steps, int32_t slot) {
    const float* leaving = meanLeaving_.samples();
    const float* entering = meanEntering_.samples();
    MeanWindow means = means_;
    const double perSample = 1.0 / double(means.count);
    for (int64_t k = 0; k < steps; ++k) {
      if (kAllInside) {
        means.Slide(leaving[k], entering[k]);
      } else {
        if (leaving != nullptr) means.Leave(leaving[k]);
        if (entering != nullptr) means.Enter(entering[k]);
      }
      ring_[++slot] = kAllInside ? float(means.sum * perSample) : means.Mean();
    }
    means_ = means;
    return slot;
  }

  // The sum over the stretch positions of W(start); a block without data ends it early, and
  // what was summed is still shown.
  bool FirstOutput() {
    const float* means = ring_ + (first_ - windowStart_);
    const SampleSum d = SumSamples(entering_, reader_, last_ - first_ + 1, [&](float x, int64_t k) {
      const double deviation = double(x) - double(means[k]);
      return deviation * deviation;
    });
    deviations_ = d.sum;
    count_ = int32_t(last_ - first_ + 1);
    q_.output[q_.start] = q_.value(deviations_, count_);
    entering_.MoveTo(q_.start + b_ + 1);
    return d.complete;
  }

  // One position per step: a sample leaves the output window and one enters it, and the mean
  // window moves on to the entering position's. Runs are cut at block ends, at the stretch's
  // bounds and at every abort check, so that each stream is on one side of the bounds and in
  // one block for the whole run.
  void RunningSteps() {
    int32_t slot = 0;
    for (int64_t j = q_.start + 1; j < q_.end;) {
      const int64_t nextCheck = (j + kAbortCheckMask) & ~int64_t(kAbortCheckMask);
      int64_t steps = std::min<int64_t>(q_.end - j, nextCheck - j + 1);
      if (!leaving_.Ready(reader_, steps) || !entering_.Ready(reader_, steps) ||
          !meanLeaving_.Ready(reader_, steps) || !meanEntering_.Ready(reader_, steps)) {
        return;
      }
      const bool allInside = leaving_.inside() && entering_.inside() && meanLeaving_.inside() &&
                             meanEntering_.inside();
      slot = allInside ? Steps<true>(j, steps, slot) : Steps<false>(j, steps, slot);
      leaving_.Advance(steps);
      entering_.Advance(steps);
      meanLeaving_.Advance(steps);
      meanEntering_.Advance(steps);
      j += steps;
      if (((j - 1) & kAbortCheckMask) == 0) {
        if (q_.busy) HostSpinBusyCursor(kSpinStep);
        if (HostUserAborted()) return;
      }
    }
  }

  // The running steps of positions j .. j + steps - 1 of a readied run; answers the ring slot
  // that the next step reads. Where every stream lies in the stretch, the counts stay as they
  // are and the divisions by them are made once.
  template <bool kAllInside>
  int32_t Steps(int64_t j, int64_t steps, int32_t slot) {
    const float* leaving = leaving_.samples();
    const float* entering = entering_.samples();
    const float* meanLeaving = meanLeaving_.samples();
    const float* meanEntering = meanEntering_.samples();
    float* const ring = ring_;
    float* const output = q_.output + j;
    MeanWindow means = means_;
    double deviations = deviations_;
    int32_t count = count_;
    const double perSample = 1.0 / double(means.count);
    const NoiseValueForm value = q_.value;
    const NoiseValuesOver valueOverCount(value, count);
    double sums[kLongestRun];
    int32_t counts[kLongestRun];
    const auto form = [&](int64_t k) {
      output[k] = kAllInside ? valueOverCount(sums[k]) : value(sums[k], counts[k]);
    };
    for (int64_t k = 0; k < steps; ++k) {
      if (kAllInside || meanLeaving != nullptr) means.Leave(meanLeaving[k]);
      if (kAllInside || meanEntering != nullptr) means.Enter(meanEntering[k]);
      const float mean = kAllInside ? float(means.sum * perSample) : means.Mean();
      double leavingTerm = 0.0;
      if (kAllInside || leaving != nullptr) {
        const double d = double(leaving[k]) - double(ring[slot]);
        leavingTerm = d * d;
        --count;
      }
      double enteringTerm = 0.0;
      if (kAllInside || entering != nullptr) {
        const double d = double(entering[k]) - double(mean);
        enteringTerm = d * d;
        ++count;
      }
      ring[slot] = mean;
      if (++slot == n_) slot = 0;
      deviations = (enteringTerm + deviations) - leavingTerm;
      sums[k] = deviations;
      if (!kAllInside) counts[k] = count;
      if (k >= kOutputLag) form(k - kOutputLag);
    }
    for (int64_t k = std::max<int64_t>(steps - kOutputLag, 0); k < steps; ++k) form(k);
    means_ = means;
    deviations_ = deviations;
    count_ = count;
    return slot;
  }

  const NoiseRequest& q_;
  SourceReader& reader_;
  float* ring_;
  const int32_t n_;
  const int32_t a_;            // positions of the output window before its position
  const int32_t b_;            // and after it
  const int32_t h_;            // positions of the mean window before its position
  const int64_t windowStart_;  // start - a, the position of ring slot 0
  const int64_t first_;        // the stretch positions of W(start)
  const int64_t last_;
  StretchStream leaving_;
  StretchStream entering_;
  StretchStream meanLeaving_;
  StretchStream meanEntering_;
  MeanWindow means_;
  double deviations_ = 0.0;
  int32_t count_ = 0;
};

}  // namespace

void ComputeNoiseMoving(const NoiseRequest& q, SourceReader& reader) {
  // A ring whose size in bytes does not fit the allocator's count is memory that cannot be had.
  const int64_t ringBytes = 4 * int64_t(q.n) + 4;
  const Handle ring = ringBytes <= INT32_MAX ? HostNewHandle(int32_t(ringBytes)) : nullptr;
  if (ring == nullptr) {
    q.Fill(q.start, q.end - 1, float(kNeg32767Over32768));
    return;
  }
  MovingWindows(q, reader, reinterpret_cast<float*>(*ring)).Run();
  HostDisposeHandle(ring);
}
