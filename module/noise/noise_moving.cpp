// The output window of position p is W(p) = [p - a, p + b]; each sample i in it is compared with
// mu(i), the mean of the stretch samples in its mean window C(i) = [i - h, i - h + n - 1], the
// same window whichever block of the stretch is asked for. A ring holds, for the positions of
// the current output window, the term (x(i) - mu(i))^2 that each entered the sum of squared
// deviations with, so that it leaves with that very term. Three streams read the source: the
// samples entering the output window, and those entering and leaving the mean window.
//
// The fast paths run the sums plain. A value that is not finite leaving one hands the step to
// the slow path, which sums that window afresh and keeps the sum split (running_sum.h) until
// the window holds finite values alone. While both sums are finite their windows hold finite
// values alone, and for a run no longer than a window nothing that enters can leave: such runs
// look at no value.
#include "noise/noise_moving.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "abi/types.h"
#include "framework/host_services.h"
#include "framework/module_constants.h"
#include "noise/running_sum.h"
#include "noise/stretch_stream.h"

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
  RunningSum sum;
  int32_t count = 0;

  float Mean() const { return float(sum.Value() / double(count)); }
};

class MovingWindows {
 public:
  MovingWindows(const NoiseRequest& q, SourceReader& reader, double* ring)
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
  // The ring slot of position i of the output windows, from i = start - a in slot 0 on.
  int32_t SlotOf(int64_t i) const { return int32_t((i - windowStart_) % n_); }

  // The ring receives mu(i) for the stretch positions i of W(start), in their slots, and the
  // mean window is left at C(start + b), where the running steps take it on.
  bool PrepareMeans() {
    int32_t slot = SlotOf(first_);
    const SampleSum first =
        SumSamples(meanEntering_, reader_, n_, [](float x, int64_t) { return double(x); });
    if (!first.complete) return false;
    means_.sum.SetPlain(first.sum);
    means_.count = int32_t(first.count);
    ring_[slot] = means_.Mean();
    // The window slides less than its length here, so what leaves it was in the first sum: a
    // finite one means that nothing leaving need be looked at.
    const bool look = !std::isfinite(first.sum);
    for (int64_t remaining = q_.start + b_ - first_; remaining > 0;) {
      int64_t steps = remaining;
      int64_t done = 0;
      if (!means_.sum.split()) {
        if (!meanLeaving_.Ready(reader_, steps) || !meanEntering_.Ready(reader_, steps)) {
          return false;
        }
        const bool allInside = meanLeaving_.inside() && meanEntering_.inside();
        if (!look) {
          done = allInside ? PrepareRun<true, false>(steps, slot)
                           : PrepareRun<false, false>(steps, slot);
        } else {
          done = allInside ? PrepareRun<true, true>(steps, slot)
                           : PrepareRun<false, true>(steps, slot);
        }
        meanLeaving_.Advance(done);
        meanEntering_.Advance(done);
      }
      if (done < steps) {
        float mean;
        if (!SlideMeansSlowly(mean)) return false;
        ring_[++slot] = mean;
        ++done;
      }
      remaining -= done;
    }
    return true;
  }

  // Slides the mean window over a readied run, storing each mean after the slot it is given;
  // answers the steps taken, which with kLook stop before a sample that is not finite leaves.
  // Where both streams lie in the stretch, the count stays as it is and the division by it is
  // made once.
  template <bool kAllInside, bool kLook>
  int64_t PrepareRun(int64_t steps, int32_t& slot) {
    const float* leaving = meanLeaving_.samples();
    const float* entering = meanEntering_.samples();
    double sum = means_.sum.plain();
    int32_t count = means_.count;
    const double perSample = 1.0 / double(count);
    int64_t k = 0;
    for (; k < steps; ++k) {
      if (kLook && (kAllInside || leaving != nullptr) && !std::isfinite(leaving[k])) break;
      if (kAllInside) {
        sum += double(entering[k]) - double(leaving[k]);
      } else {
        if (leaving != nullptr) {
          sum -= double(leaving[k]);
          --count;
        }
        if (entering != nullptr) {
          sum += double(entering[k]);
          ++count;
        }
      }
      ring_[++slot] = kAllInside ? float(sum * perSample) : float(sum / double(count));
    }
    means_.sum.SetPlain(sum);
    means_.count = count;
    return k;
  }

  // One position of the mean window by the slow path; answers the new mean. False when data
  // cannot be had.
  bool SlideMeansSlowly(float& mean) {
    int64_t one = 1;
    if (!meanLeaving_.Ready(reader_, one) || !meanEntering_.Ready(reader_, one)) return false;
    double in = 0.0;
    double out = 0.0;
    if (meanLeaving_.inside()) {
      out = meanLeaving_.samples()[0];
      --means_.count;
    }
    if (meanEntering_.inside()) {
      in = meanEntering_.samples()[0];
      ++means_.count;
    }
    const int64_t from = meanLeaving_.position() + 1;
    const bool slid = means_.sum.Slide(in, out, [&](SplitSum& fresh) {
      StretchStream stream(q_.relFirst, q_.relLast, from);
      const SampleSum finite = SumSamples(stream, reader_, n_, [&](float x, int64_t) {
        if (std::isfinite(x)) return double(x);
        fresh.Add(x);
        return 0.0;
      });
      fresh.Add(finite.sum);
      return finite.complete;
    });
    if (!slid) return false;
    meanLeaving_.Advance(1);
    meanEntering_.Advance(1);
    mean = means_.Mean();
    return true;
  }

  // The sum over the stretch positions of W(start), whose terms replace their means in the
  // ring; a block without data ends it early, and what was summed is still shown.
  bool FirstOutput() {
    double* terms = ring_ + SlotOf(first_);
    const SampleSum d = SumSamples(entering_, reader_, last_ - first_ + 1, [&](float x, int64_t k) {
      const double deviation = double(x) - terms[k];
      terms[k] = deviation * deviation;
      return terms[k];
    });
    deviations_.SetPlain(d.sum);
    count_ = int32_t(last_ - first_ + 1);
    q_.output[q_.start] = q_.value(d.sum, count_);
    entering_.MoveTo(q_.start + b_ + 1);
    return d.complete;
  }

  // One position per step: a term leaves the output window and one enters it, and the mean
  // window moves on to the entering position's. Runs are cut at block ends, at the stretch's
  // bounds and at every abort check, so that each stream is on one side of the bounds and in
  // one block for the whole run. A step that a fast run stops before, and every step while a
  // sum is split, takes the slow path.
  void RunningSteps() {
    int32_t slot = 0;
    for (int64_t j = q_.start + 1; j < q_.end;) {
      const int64_t nextCheck = (j + kAbortCheckMask) & ~int64_t(kAbortCheckMask);
      int64_t steps = std::min<int64_t>(q_.end - j, nextCheck - j + 1);
      // The position whose term leaves at j; before the stretch, none does.
      const int64_t leaving = j - a_ - 1;
      if (leaving < q_.relFirst) steps = std::min(steps, q_.relFirst - leaving);
      int64_t done = 0;
      if (!means_.sum.split() && !deviations_.split()) {
        if (!entering_.Ready(reader_, steps) || !meanLeaving_.Ready(reader_, steps) ||
            !meanEntering_.Ready(reader_, steps)) {
          return;
        }
        const bool allInside = leaving >= q_.relFirst && entering_.inside() &&
                               meanLeaving_.inside() && meanEntering_.inside();
        // Finite sums hold finite values alone, and in a run no longer than a window nothing
        // that enters leaves: such a run need not look at what leaves.
        const bool unseen =
            steps <= n_ && std::isfinite(means_.sum.plain()) && std::isfinite(deviations_.plain());
        if (!allInside) {
          done = Steps<false, false, true>(j, steps, slot);
        } else if (q_.value.power) {
          done = unseen ? Steps<true, true, false>(j, steps, slot)
                        : Steps<true, true, true>(j, steps, slot);
        } else {
          done = unseen ? Steps<true, false, false>(j, steps, slot)
                        : Steps<true, false, true>(j, steps, slot);
        }
        entering_.Advance(done);
        meanLeaving_.Advance(done);
        meanEntering_.Advance(done);
      }
      if (done < steps) {
        if (!SlowStep(j + done, slot)) return;
        ++done;
      }
      j += done;
      if (((j - 1) & kAbortCheckMask) == 0) {
        if (q_.busy) HostSpinBusyCursor(kSpinStep);
        if (HostUserAborted()) return;
      }
    }
  }

  // The running steps of positions j .. j + steps - 1 of a readied run, with ring slot the one
  // that the first step reads; answers the steps taken, which with kLook stop before a value
  // that is not finite leaves a sum. Where every stream lies in the stretch, the counts stay as
  // they are, the divisions by them are made once and the output kind is kPower.
  template <bool kAllInside, bool kPower, bool kLook>
  int64_t Steps(int64_t j, int64_t steps, int32_t& slot) {
    const bool leaves = kAllInside || j - a_ - 1 >= q_.relFirst;
    const float* entering = entering_.samples();
    const float* meanLeaving = meanLeaving_.samples();
    const float* meanEntering = meanEntering_.samples();
    double* const ringEnd = ring_ + n_;
    double* at = ring_ + slot;
    float* const output = q_.output + j;
    double meanSum = means_.sum.plain();
    int32_t meanCount = means_.count;
    double deviations = deviations_.plain();
    int32_t count = count_;
    const double perSample = 1.0 / double(meanCount);
    const NoiseValueForm value = q_.value;
    const NoiseValuesOver valueOverCount(value, count);
    double sums[kLongestRun];
    int32_t counts[kLongestRun];
    const auto form = [&](int64_t k) {
      output[k] = kAllInside ? valueOverCount.Of<kPower>(sums[k]) : value(sums[k], counts[k]);
    };
    int64_t k = 0;
    for (; k < steps; ++k) {
      const double leavingTerm = leaves ? *at : 0.0;
      double meanOut = 0.0;
      if (kAllInside || meanLeaving != nullptr) meanOut = double(meanLeaving[k]);
      // Either value not finite makes the sum not finite: finite ones cannot overflow a double.
      if (kLook && !std::isfinite(leavingTerm + meanOut)) break;
      if (kAllInside || meanLeaving != nullptr) {
        meanSum -= meanOut;
        --meanCount;
      }
      if (kAllInside || meanEntering != nullptr) {
        meanSum += double(meanEntering[k]);
        ++meanCount;
      }
      const float mean =
          kAllInside ? float(meanSum * perSample) : float(meanSum / double(meanCount));
      if (leaves) --count;
      double enteringTerm = 0.0;
      if (kAllInside || entering != nullptr) {
        const double d = double(entering[k]) - double(mean);
        enteringTerm = d * d;
        ++count;
      }
      *at = enteringTerm;
      if (++at == ringEnd) at = ring_;
      deviations = (enteringTerm + deviations) - leavingTerm;
      sums[k] = deviations;
      if (!kAllInside) counts[k] = count;
      if (k >= kOutputLag) form(k - kOutputLag);
    }
    for (int64_t m = std::max<int64_t>(k - kOutputLag, 0); m < k; ++m) form(m);
    means_.sum.SetPlain(meanSum);
    means_.count = meanCount;
    deviations_.SetPlain(deviations);
    count_ = count;
    slot = int32_t(at - ring_);
    return k;
  }

  // The running step of position j by the slow path, with ring slot the one it reads. A sum
  // that a value that is not finite leaves is summed afresh over its window as the step leaves
  // it: the mean window of the entering position, or the terms of W(j) in the ring.
  bool SlowStep(int64_t j, int32_t& slot) {
    int64_t one = 1;
    if (!entering_.Ready(reader_, one)) return false;
    float mean;
    if (!SlideMeansSlowly(mean)) return false;
    double leavingTerm = 0.0;
    if (j - a_ - 1 >= q_.relFirst) {
      leavingTerm = ring_[slot];
      --count_;
    }
    double enteringTerm = 0.0;
    if (entering_.inside()) {
      const double d = double(entering_.samples()[0]) - double(mean);
      enteringTerm = d * d;
      ++count_;
    }
    ring_[slot] = enteringTerm;
    if (++slot == n_) slot = 0;
    const int64_t from = std::max<int64_t>(j - a_, q_.relFirst);
    const int64_t to = std::min<int64_t>(j + b_, q_.relLast);
    deviations_.Slide(enteringTerm, leavingTerm, [&](SplitSum& fresh) {
      for (int64_t i = from; i <= to; ++i) fresh.Add(ring_[SlotOf(i)]);
      return true;
    });
    entering_.Advance(1);
    q_.output[j] = q_.value(deviations_.Value(), count_);
    return true;
  }

  const NoiseRequest& q_;
  SourceReader& reader_;
  double* ring_;
  const int32_t n_;
  const int32_t a_;            // positions of the output window before its position
  const int32_t b_;            // and after it
  const int32_t h_;            // positions of the mean window before its position
  const int64_t windowStart_;  // start - a, the position of ring slot 0
  const int64_t first_;        // the stretch positions of W(start)
  const int64_t last_;
  StretchStream entering_;
  StretchStream meanLeaving_;
  StretchStream meanEntering_;
  MeanWindow means_;
  RunningSum deviations_;
  int32_t count_ = 0;
};

}  // namespace

void ComputeNoiseMoving(const NoiseRequest& q, SourceReader& reader) {
  // Room for a term per position of the output window and one more. A ring whose size in bytes
  // does not fit the allocator's count is memory that cannot be had.
  const int64_t ringBytes = int64_t(sizeof(double)) * (int64_t(q.n) + 1);
  const Handle ring = ringBytes <= INT32_MAX ? HostNewHandle(int32_t(ringBytes)) : nullptr;
  if (ring == nullptr) {
    q.Fill(q.start, q.end - 1, float(kNeg32767Over32768));
    return;
  }
  MovingWindows(q, reader, reinterpret_cast<double*>(*ring)).Run();
  HostDisposeHandle(ring);
}
