// RMS over recorded data: windows run across the blocks of the requested block's stretch. The
// blocks go back as the cursors leave them (ReleaseRule::AsCursorsMove); the arithmetic is
// SquareSum's and MovingSquareSum's, over the runs of samples that the cursors hold.
#include <algorithm>
#include <cmath>
#include <span>

#include "framework/busy_scope.h"
#include "framework/document.h"
#include "framework/function_settings.h"
#include "framework/host_services.h"
#include "framework/source_cursor.h"
#include "framework/window_length.h"
#include "rms/rms_extension.h"
#include "rms/rms_kernels.h"
#include "rms/rms_value.h"
#include "rms/rms_window.h"

namespace {

constexpr int32_t kAbortCheckInterval = 100;
constexpr int16_t kSpinStep = 15;

// The source through two cursors: the leading one, and the trailing one, always behind it.
// At the end the trailing cursor lets go first (members end in reverse order), then the
// leading one.
class RMSSource {
 public:
  explicit RMSSource(SourceReader& reader) : reader_(reader) {}

  // The sample at index, loading the block that holds it; null when its data cannot be had.
  const float* Leading(int32_t index) { return At(lead_, index); }
  const float* Trailing(int32_t index) { return At(trail_, index); }

  // The samples from index up to last that lie in the block holding index, read through the
  // leading cursor. False when the data cannot be had.
  bool LeadingRun(int32_t index, int32_t last, std::span<const float>& run) {
    return RunOf(lead_, index, last, run);
  }

  // The window's sum of squares over from..to summed afresh, through a cursor of its own.
  // False when a fetch fails.
  bool Resum(int32_t from, int32_t to, MovingSquareSum& window) {
    SourceCursor fresh;
    window.ClearSum();
    std::span<const float> run;
    for (int32_t i = from; i <= to; i += int32_t(run.size())) {
      if (!RunOf(fresh, i, to, run)) return false;
      window.AddToSum(run);
    }
    return true;
  }

  const SourceCursor& lead() const { return lead_; }
  const SourceCursor& trail() const { return trail_; }

 private:
  const float* At(SourceCursor& cursor, int32_t index) {
    if (cursor.NeedsLoad(index)) {
      if (!cursor.Load(index, reader_)) return nullptr;
    } else if (!cursor.HasData()) {
      return nullptr;
    }
    return cursor.SamplesFrom(index);
  }

  bool RunOf(SourceCursor& cursor, int32_t index, int32_t last, std::span<const float>& run) {
    const float* x = At(cursor, index);
    if (x == nullptr) return false;
    run = {x, size_t(std::min(last, cursor.endIndex() - 1) - index + 1)};
    return true;
  }

  SourceReader& reader_;
  SourceCursor lead_;
  SourceCursor trail_;
};

struct Request {
  float* output;
  int32_t start;
  int32_t end;
  bool alignTrailing;
  int32_t relFirst;  // first index of the stretch (0 or negative)
  int32_t relLast;   // last index of the stretch
  int32_t n;         // window length, at most the stretch's length
  double offset;
  bool busy;
};

// Sums the window ws..we into window; with `growing`, each sample's output in the request
// shows the window so far. False when a fetch fails.
bool SumBlockWindow(const Request& q, int32_t ws, int32_t we, bool growing, RMSSource& source,
                    SquareSum& window) {
  std::span<const float> run;
  for (int32_t i = ws; i <= we; i += int32_t(run.size())) {
    if (!source.LeadingRun(i, growing ? i : we, run)) return false;
    window.Push(run);
    if (growing && i >= q.start && i < q.end) q.output[i] = window.value();
  }
  return true;
}

// Shows a window's value: centred on its own samples, trailing on the following window's.
void ShowWindow(const Request& q, int32_t ws, int32_t we, float v) {
  const int32_t shift = q.alignTrailing ? q.n : 0;
  const int32_t from = std::max(ws + shift, q.start);
  const int32_t to = std::min(we + shift, q.end - 1);
  for (int32_t i = from; i <= to; ++i) q.output[i] = v;
}

// The windows from ws on that lie whole in the block the leading cursor holds once it has
// read ws, and begin before the request's end, summed side by side and shown. Answers how
// many (0 where the window at ws is not such a one, or is the growing first window).
int32_t ShowWholeWindows(const Request& q, int32_t ws, RMSSource& source) {
  constexpr int32_t kMostWindows = 64;
  if (q.alignTrailing && ws == q.relFirst) return 0;
  const float* x = source.Leading(ws);
  if (x == nullptr) return 0;
  const int32_t end = std::min(source.lead().endIndex(), q.relLast + 1);
  const int32_t windows = std::min({(end - ws) / q.n, (q.end - ws + q.n - 1) / q.n, kMostWindows});
  if (windows <= 0) return 0;
  double sums[kMostWindows];
  float values[kMostWindows];
  SumWholeWindows(x, q.n, windows, q.offset, sums);
  ShowRMS()(sums, windows, q.n, q.offset, values);
  for (int32_t w = 0; w < windows; ++w) {
    ShowWindow(q, ws + w * q.n, ws + (w + 1) * q.n - 1, values[w]);
  }
  return windows;
}

// Consecutive windows of n samples laid from the stretch's first sample. Centred: a window's
// value shows on its own samples. Trailing: on the following window's samples, and the
// stretch's first window shows its growing value.
void ComputeBlocks(const Request& q, RMSSource& source) {
  const int32_t holdingZero = q.relFirst + ((-q.relFirst) / q.n) * q.n;
  // Trailing windows show the window before them, so the window before the one that holds
  // index 0 is computed too, wherever the stretch has one.
  int32_t ws = holdingZero;
  if (q.alignTrailing && holdingZero - q.n >= q.relFirst) ws = holdingZero - q.n;
  for (; ws < q.end; ws += q.n) {
    const int32_t we = ws + q.n - 1;
    if (!q.alignTrailing && we < q.start) continue;
    if (q.alignTrailing && we < q.start - q.n) continue;
    const int32_t whole = ShowWholeWindows(q, ws, source);
    if (whole > 0) {
      ws += (whole - 1) * q.n;
      continue;
    }
    SquareSum window(q.offset);
    const int32_t last = std::min(we, q.relLast);
    const bool complete =
        SumBlockWindow(q, ws, last, q.alignTrailing && ws == q.relFirst, source, window);
    ShowWindow(q, ws, last, window.value());
    if (!complete) return;
  }
}

// The moving window of output j covers j - h to j + n - h - 1, cut to the stretch.
struct MovingShape {
  int32_t h;
  int32_t n;
  int32_t Leaving(int32_t j) const { return j - h - 1; }
  int32_t Entering(int32_t j) const { return j + n - h - 1; }
};

// The first output's window. False when a fetch fails (the sum then holds what was read).
bool FirstWindow(const Request& q, const MovingShape& shape, RMSSource& source,
                 MovingSquareSum& window) {
  const int32_t firstIn = std::max(q.start - shape.h, q.relFirst);
  const int32_t lastIn = std::min(shape.Entering(q.start), q.relLast);
  std::span<const float> run;
  for (int32_t i = firstIn; i <= lastIn; i += int32_t(run.size())) {
    if (!source.LeadingRun(i, lastIn, run)) return false;
    window.Enter(run);
  }
  return true;
}

// Outputs from j on where a sample leaves and one enters at every output, and both lie in
// the blocks the cursors hold, up to the next abort check's output; answers how many were
// written (0 where this does not apply).
int32_t MoveRun(const Request& q, const MovingShape& shape, int32_t j, RMSSource& source,
                MovingSquareSum& window) {
  const int32_t t = shape.Leaving(j);
  const int32_t e = shape.Entering(j);
  const SourceCursor& lead = source.lead();
  const SourceCursor& trail = source.trail();
  if (t < q.relFirst || e > q.relLast || trail.NeedsLoad(t) || !trail.HasData() ||
      lead.NeedsLoad(e) || !lead.HasData()) {
    return 0;
  }
  const int32_t nextCheck =
      (j + kAbortCheckInterval - 1) / kAbortCheckInterval * kAbortCheckInterval;
  const int32_t stop =
      std::min({q.end, nextCheck + 1, trail.endIndex() + shape.h + 1,
                lead.endIndex() - q.n + shape.h + 1, q.relLast - q.n + shape.h + 2});
  const size_t length = size_t(stop - j);
  return window.Move({trail.SamplesFrom(t), length}, {lead.SamplesFrom(e), length},
                     {q.output + j, length});
}

// Output j by one step, reading what its step needs; the window summed afresh once a NaN or
// an infinity has left it. False when a fetch fails (output j is then not written).
bool StepOnce(const Request& q, const MovingShape& shape, int32_t j, RMSSource& source,
              MovingSquareSum& window) {
  const int32_t t = shape.Leaving(j);
  const int32_t e = shape.Entering(j);
  const float* leaving = nullptr;
  const float* entering = nullptr;
  if (t >= q.relFirst && (leaving = source.Trailing(t)) == nullptr) return false;
  if (e <= q.relLast && (entering = source.Leading(e)) == nullptr) return false;
  window.Step(leaving, entering);
  if (leaving != nullptr && !std::isfinite(*leaving) &&
      !source.Resum(std::max(j - shape.h, q.relFirst), std::min(e, q.relLast), window)) {
    return false;
  }
  q.output[j] = window.value();
  return true;
}

// After output j: at every 100th, spins the busy cursor of a busy call and asks whether the
// user aborted. False to stop.
bool GoOnAfter(const Request& q, int32_t j) {
  if (j % kAbortCheckInterval != 0) return true;
  if (q.busy) HostSpinBusyCursor(kSpinStep);
  return !HostUserAborted();
}

// One window per output; the sum moves by one entering and one leaving sample per output.
void ComputeMoving(const Request& q, RMSSource& source) {
  const MovingShape shape{q.alignTrailing ? q.n - 1 : q.n / 2, q.n};
  MovingSquareSum window(q.offset);
  const bool complete = FirstWindow(q, shape, source, window);
  q.output[q.start] = window.value();
  if (!complete) return;
  for (int32_t j = q.start + 1; j < q.end; ++j) {
    const int32_t run = MoveRun(q, shape, j, source, window);
    if (run > 0) {
      j += run - 1;
    } else if (!StepOnce(q, shape, j, source, window)) {
      return;
    }
    if (!GoOnAfter(q, j)) return;
  }
}

// A window of one sample or less: the magnitude of each sample of the requested block.
void ComputeMagnitudes(const SourceReader& reader, int16_t block, float* output, int32_t start,
                       int32_t end) {
  const FetchedBlock fetched(reader, block);
  if (const float* samples = fetched.samples()) {
    for (int32_t i = start; i < end; ++i) output[i] = Magnitude(samples[i]);
  }
}

}  // namespace

void RMSExtension::Compute(RMSSettings* r, Handle ownData, Handle output, int16_t block,
                           int16_t start, int16_t end, bool alignTrailing) {
  const SettingsView s = ViewOf(*r);
  BlockInfo info;
  DocGetBlockInfo(block, &info);
  int32_t n = WindowSamplesFor(r->windowSeconds, info.sampleInterval);
  float* out = reinterpret_cast<float*>(*output);
  if (n <= 1) {
    const SourceReader reader(r->sourceChannel, r->ownChannel, r->useComputed, block, ownData, 0,
                              false, ReleaseRule::AsCursorsMove);
    ComputeMagnitudes(reader, block, out, start, end);
    return;
  }

  const BusyScope busy(end - start);
  r->recordedOffset = 0.0;
  ScalingInfo scaling{};
  FetchSourceScaling(s, block, scaling);
  if (scaling.valid) r->recordedOffset = scaling.offset / (scaling.scale * scaling.secondScale);
  r->recordedOffsetIsZero = r->recordedOffset == 0.0;

  const int32_t base = DocPositionOf(block, 0);
  int32_t first = base;
  int32_t last = base;
  DocGetRange(base, &first, &last);
  n = std::min(n, last - first + 1);

  SourceReader reader(r->sourceChannel, r->ownChannel, r->useComputed, block, ownData, base,
                      busy.busy(), ReleaseRule::AsCursorsMove);
  RMSSource source(reader);
  const Request q{
      out, start, end, alignTrailing, first - base, last - base, n, r->recordedOffset, busy.busy()};
  if (r->blockMode) {
    ComputeBlocks(q, source);
  } else {
    ComputeMoving(q, source);
  }
}
