// The output window of position p is W(p) = [p - a, p + b]; each sample i in it is compared with
// mu(i), the mean of the stretch samples in its mean window C(i) = [i - h, i - h + n - 1], the
// same window whichever block of the stretch is asked for. Three streams read the source: the
// samples entering the output window, and those entering and leaving the mean window. The sums
// and the ring of terms are stepped over the runs that the streams hold (moving_window.h).
//
// The runs keep the sums plain. A NaN or infinite value leaving one hands the step to the slow
// path, which sums that window afresh and keeps the sum split (running_sum.h) until the window
// holds finite values alone. While both sums are finite their windows hold finite values alone,
// and for a run no longer than a window nothing that enters can leave: such runs look at no
// value.
#include "noise/noise_moving.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "abi/types.h"
#include "framework/host_services.h"
#include "framework/module_constants.h"
#include "noise/finite_samples.h"
#include "noise/first_sums.h"
#include "noise/moving_window.h"
#include "noise/running_sum.h"
#include "noise/stretch_stream.h"

namespace {

constexpr int32_t kAbortCheckMask = 127;
// The positions from one abort check to the next: the runs cut at every check are no longer.
constexpr int32_t kLongestRun = kAbortCheckMask + 1;
constexpr int16_t kSpinStep = 15;

class MovingWindows {
 public:
  MovingWindows(const NoiseRequest& request, SourceReader& reader, double* ring)
      : request_(request),
        reader_(reader),
        window_(request.n),
        before_(request.alignTrailing ? request.n - 1 : request.n / 2),
        after_(request.n - before_ - 1),
        meanBefore_((request.n - 1) / 2),
        windowStart_(request.start - before_),
        first_(std::max(windowStart_, request.relFirst)),
        last_(std::min<int64_t>(request.start + after_, request.relLast)),
        entering_(request.relFirst, request.relLast, first_),
        meanLeaving_(request.relFirst, request.relLast, first_ - meanBefore_),
        meanEntering_(request.relFirst, request.relLast, first_ - meanBefore_),
        deviations_{ring, window_, 0, RunningSum(), 0} {}

  // Stops at a block whose data cannot be had, or when the user aborts.
  void Run() {
    if (!PrepareMeans()) return;
    if (!FirstOutput()) return;
    RunningSteps();
  }

 private:
  // The ring slot of position i of the output windows, from i = start - a in slot 0 on.
  int32_t SlotOf(int64_t i) const { return int32_t((i - windowStart_) % window_); }

  // The ring receives mu(i) for the stretch positions i of W(start), in their slots, and the
  // mean window is left at C(start + b), where the running steps take it on.
  bool PrepareMeans() {
    double* const ring = deviations_.terms;
    int32_t slot = SlotOf(first_);
    const SampleSum firstSum = SumSampleRuns(
        meanEntering_, reader_, window_,
        [](const float* x, int64_t count, int64_t) { return SumOfSamples(x, count); });
    if (!firstSum.complete) return false;
    means_.sum.SetPlain(firstSum.sum);
    means_.count = int32_t(firstSum.count);
    ring[slot] = means_.Mean();
    // The window slides less than its length here, so what leaves it was in the first sum: a
    // finite one means that nothing leaving need be looked at.
    const bool look = !std::isfinite(firstSum.sum);
    for (int64_t remaining = request_.start + after_ - first_; remaining > 0;) {
      int64_t steps = remaining;
      int64_t done = 0;
      if (!means_.sum.split()) {
        if (!meanLeaving_.Ready(reader_, steps) || !meanEntering_.Ready(reader_, steps)) {
          return false;
        }
        done = ::PrepareMeans(means_, meanLeaving_.samples(), meanEntering_.samples(), steps, look,
                              ring + slot + 1);
        slot += int32_t(done);
        meanLeaving_.Advance(done);
        meanEntering_.Advance(done);
      }
      if (done < steps) {
        if (!SlideMeansSlowly()) return false;
        ring[++slot] = means_.Mean();
        ++done;
      }
      remaining -= done;
    }
    return true;
  }

  // One position of the mean window by the slow path. False when data cannot be had.
  bool SlideMeansSlowly() {
    int64_t one = 1;
    if (!meanLeaving_.Ready(reader_, one) || !meanEntering_.Ready(reader_, one)) return false;
    const int64_t from = meanLeaving_.position() + 1;
    const bool slid =
        means_.Slide(meanLeaving_.samples(), meanEntering_.samples(), [&](SplitSum& fresh) {
          StretchStream stream(request_.relFirst, request_.relLast, from);
          const SampleSum finite = SumSamples(stream, reader_, window_, [&](float x, int64_t) {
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
    return true;
  }

  // The sum over the stretch positions of W(start), whose terms replace their means in the
  // ring; a block without data ends it early, and what was summed is still shown.
  bool FirstOutput() {
    double* terms = deviations_.terms + SlotOf(first_);
    const SampleSum d = SumSampleRuns(entering_, reader_, last_ - first_ + 1,
                                      [terms](const float* x, int64_t count, int64_t k0) {
                                        return SumOfDeviations(x, terms + k0, count);
                                      });
    deviations_.sum.SetPlain(d.sum);
    deviations_.count = int32_t(last_ - first_ + 1);
    request_.output[request_.start] = request_.value(d.sum, deviations_.count);
    entering_.MoveTo(request_.start + after_ + 1);
    return d.complete;
  }

  // One position per step: a term leaves the output window and one enters it, and the mean
  // window moves on to the entering position's. Runs are cut at block ends and at the stretch's
  // bounds, so that each stream is on one side of the bounds and in one block for the whole
  // run. A run inside the stretch that need not look at what leaves makes the abort checks
  // between its steps; every other run is cut at the next check too. A step that a plain run
  // stops before, and every step while a sum is split, takes the slow path.
  void RunningSteps() {
    for (int64_t j = request_.start + 1; j < request_.end;) {
      const int64_t nextCheck = (j + kAbortCheckMask) & ~int64_t(kAbortCheckMask);
      int64_t steps = request_.end - j;
      // The position whose term leaves at j; before the stretch, none does.
      const int64_t leaving = j - before_ - 1;
      const bool leaves = leaving >= request_.relFirst;
      if (!leaves) steps = std::min(steps, request_.relFirst - leaving);
      int64_t done = 0;
      bool checked = false;
      if (!means_.sum.split() && !deviations_.sum.split()) {
        if (!entering_.Ready(reader_, steps) || !meanLeaving_.Ready(reader_, steps) ||
            !meanEntering_.Ready(reader_, steps)) {
          return;
        }
        // A long run no longer than a window of 128 or more need not look at any sample.
        const int64_t longSteps =
            window_ >= kLongestRun ? std::min<int64_t>(steps, window_) : steps;
        if (leaves && Inside() && Unseen(longSteps)) {
          if (!LongRun(j, longSteps, nextCheck)) return;
          steps = done = longSteps;
          checked = true;
        } else {
          steps = std::min(steps, nextCheck - j + 1);
          done = PlainRun(j, steps, leaves);
        }
        entering_.Advance(done);
        meanLeaving_.Advance(done);
        meanEntering_.Advance(done);
      } else {
        steps = std::min(steps, nextCheck - j + 1);
      }
      if (done < steps) {
        if (!SlowStep(j + done)) return;
        ++done;
      }
      j += done;
      if (!checked && ((j - 1) & kAbortCheckMask) == 0 && Aborted()) return;
    }
  }

  // The abort check, with the busy cursor spun first when asked for.
  bool Aborted() const {
    if (request_.busy) HostSpinBusyCursor(kSpinStep);
    return HostUserAborted();
  }

  static bool Stop(void* windows) { return static_cast<MovingWindows*>(windows)->Aborted(); }

  bool Inside() const {
    return entering_.inside() && meanLeaving_.inside() && meanEntering_.inside();
  }

  // Finite sums hold finite values alone, and what leaves in a run either was in the windows
  // before it or entered in it. In a run no longer than a window nothing that enters leaves; in
  // a longer one whose entering samples are finite, what enters is finite too (the squared
  // deviation of finite floats from their finite mean cannot overflow a double). Such a run of
  // the streams inside the stretch need not look at what leaves. The samples are looked at a
  // block at a time, and a run at a time in a block that holds a NaN or infinity.
  bool Unseen(int64_t steps) {
    return std::isfinite(means_.sum.plain()) && std::isfinite(deviations_.sum.plain()) &&
           (steps <= window_ || (Finite(entering_, steps) && Finite(meanEntering_, steps)));
  }

  // The running steps of positions j .. j + steps - 1 that need not look at what leaves, with
  // the abort check after each position of nextCheck, nextCheck + 128, ...; false when it stops.
  bool LongRun(int64_t j, int64_t steps, int64_t nextCheck) {
    const StepSpans spans{entering_.samples(), meanLeaving_.samples(), meanEntering_.samples()};
    double sums[kLongestRun];
    const NoiseValuesOver values(request_.value, deviations_.count);
    const RunChecks checks{nextCheck - j, kLongestRun, &MovingWindows::Stop, this};
    return StepsUnseen(means_, deviations_, spans, steps, values, checks, sums,
                       request_.output + j);
  }

  // The running steps of positions j .. j + steps - 1 over the runs the streams hold, and
  // their outputs; answers the steps taken.
  int64_t PlainRun(int64_t j, int64_t steps, bool leaves) {
    const StepSpans spans{entering_.samples(), meanLeaving_.samples(), meanEntering_.samples()};
    double sums[kLongestRun];
    float* const output = request_.output + j;
    if (leaves && Inside()) {
      const NoiseValuesOver values(request_.value, deviations_.count);
      return StepsInside(means_, deviations_, spans, steps, !Unseen(steps), values, sums, output);
    }
    int32_t counts[kLongestRun];
    const int64_t done = StepsAtEdges(means_, deviations_, spans, leaves, steps, sums, counts);
    for (int64_t k = 0; k < done; ++k) output[k] = request_.value(sums[k], counts[k]);
    return done;
  }

  // Whether the next steps samples of a stream inside the stretch are finite.
  bool Finite(const StretchStream& stream, int64_t steps) {
    return stream.BlockFinite(finiteBlocks_) || AllFinite(stream.samples(), steps);
  }

  // The running step of position j by the slow path. A sum that a NaN or infinite value leaves
  // is summed afresh over its window as the step leaves it: the mean window of the entering
  // position, or the terms of W(j) in the ring.
  bool SlowStep(int64_t j) {
    int64_t one = 1;
    if (!entering_.Ready(reader_, one)) return false;
    if (!SlideMeansSlowly()) return false;
    const float mean = means_.Mean();
    double* const ring = deviations_.terms;
    int32_t& slot = deviations_.slot;
    double leavingTerm = 0.0;
    if (j - before_ - 1 >= request_.relFirst) {
      leavingTerm = ring[slot];
      --deviations_.count;
    }
    double enteringTerm = 0.0;
    if (entering_.inside()) {
      const double d = double(entering_.samples()[0]) - double(mean);
      enteringTerm = d * d;
      ++deviations_.count;
    }
    ring[slot] = enteringTerm;
    if (++slot == window_) slot = 0;
    const int64_t from = std::max<int64_t>(j - before_, request_.relFirst);
    const int64_t to = std::min<int64_t>(j + after_, request_.relLast);
    deviations_.sum.Slide(enteringTerm, leavingTerm, [&](SplitSum& fresh) {
      for (int64_t i = from; i <= to; ++i) fresh.Add(ring[SlotOf(i)]);
      return true;
    });
    entering_.Advance(1);
    request_.output[j] = request_.value(deviations_.sum.Value(), deviations_.count);
    return true;
  }

  const NoiseRequest& request_;
  SourceReader& reader_;
  const int32_t window_;       // n
  const int32_t before_;       // a: positions of the output window before its position
  const int32_t after_;        // b: and after it
  const int32_t meanBefore_;   // h: positions of the mean window before its position
  const int64_t windowStart_;  // start - a, the position of ring slot 0
  const int64_t first_;        // the stretch positions of W(start)
  const int64_t last_;
  StretchStream entering_;
  StretchStream meanLeaving_;
  StretchStream meanEntering_;
  FiniteBlocks finiteBlocks_;
  MeanWindow means_;
  DeviationWindow deviations_;
};

}  // namespace

void ComputeNoiseMoving(const NoiseRequest& request, SourceReader& reader) {
  // Room for a term per position of the output window and one more. A ring whose size in bytes
  // does not fit the allocator's count is memory that cannot be had.
  const int64_t ringBytes = int64_t(sizeof(double)) * (int64_t(request.n) + 1);
  const Handle ring = ringBytes <= INT32_MAX ? HostNewHandle(int32_t(ringBytes)) : nullptr;
  if (ring == nullptr) {
    request.Fill(request.start, request.end - 1, float(kNeg32767Over32768));
    return;
  }
  MovingWindows(request, reader, reinterpret_cast<double*>(*ring)).Run();
  HostDisposeHandle(ring);
}
