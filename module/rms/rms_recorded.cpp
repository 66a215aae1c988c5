// RMS over recorded data: windows run across the blocks of the requested block's stretch.
#include <algorithm>
#include <cmath>

#include "framework/busy_scope.h"
#include "framework/document.h"
#include "framework/function_settings.h"
#include "framework/host_services.h"
#include "framework/source_cursor.h"
#include "framework/window_length.h"
#include "rms/rms_extension.h"
#include "rms/rms_value.h"

namespace {

constexpr int32_t kAbortCheckInterval = 100;
constexpr int16_t kSpinStep = 15;

// The two readers of the source, by the rule of ReleaseRule::AsCursorsMove: the leading one
// and the trailing one, always behind it, each let go of a block as they leave it. At the end
// the trailing cursor lets go first (members end in reverse order), then the leading one.
class RMSSource {
 public:
  RMSSource(SourceReader& reader, double offset, bool offsetIsZero)
      : reader_(reader), offset_(offset), offsetIsZero_(offsetIsZero) {}

  bool ReadLeading(int32_t index, double& value) { return Read(lead_, index, value); }
  bool ReadTrailing(int32_t index, double& value) { return Read(trail_, index, value); }

  // Whether the raw sample at index, last read through the trailing cursor, is finite.
  bool TrailingFinite(int32_t index) const { return std::isfinite(trail_[index]); }

  // The sum of squares over from..to summed afresh, through a cursor of its own. False when a
  // fetch fails.
  bool FreshSum(int32_t from, int32_t to, double& sum) {
    SourceCursor fresh;
    sum = 0.0;
    for (int32_t i = from; i <= to; ++i) {
      if (fresh.NeedsLoad(i) && !fresh.Load(i, reader_)) return false;
      if (!fresh.HasData()) return false;
      const double v = Adjusted(fresh[i]);
      sum = v * v + sum;
    }
    return true;
  }

  const SourceCursor& lead() const { return lead_; }
  const SourceCursor& trail() const { return trail_; }
  double offset() const { return offset_; }
  bool offsetIsZero() const { return offsetIsZero_; }

 private:
  double Adjusted(float x) const { return offsetIsZero_ ? double(x) : double(x) + offset_; }

  bool Read(SourceCursor& cursor, int32_t index, double& value) {
    if (cursor.NeedsLoad(index)) {
      if (!cursor.Load(index, reader_)) return false;
    } else if (!cursor.HasData()) {
      return false;
    }
    value = Adjusted(cursor[index]);
    return true;
  }

  SourceReader& reader_;
  double offset_;
  bool offsetIsZero_;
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

// sum + the squares of count samples, added one at a time in order.
template <bool kAdjust>
double SumOfSquares(const float* x, int32_t count, double offset, double sum) {
  for (int32_t k = 0; k < count; ++k) {
    double s = x[k];
    if constexpr (kAdjust) s += offset;
    sum = s * s + sum;
  }
  return sum;
}

// sum + the squares of the count samples from index on, which lie in the leading cursor's block.
double AddSquares(const RMSSource& source, int32_t index, int32_t count, double sum) {
  const float* x = source.lead().SamplesFrom(index);
  return source.offsetIsZero() ? SumOfSquares<false>(x, count, 0.0, sum)
                               : SumOfSquares<true>(x, count, source.offset(), sum);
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
    int32_t we = ws + q.n - 1;
    if (!q.alignTrailing && we < q.start) continue;
    if (q.alignTrailing && we < q.start - q.n) continue;
    we = std::min(we, q.relLast);
    const bool growing = q.alignTrailing && ws == q.relFirst;
    double sum = 0.0;
    int32_t count = 0;
    bool failed = false;
    for (int32_t i = ws; i <= we; ++i) {
      double s;
      if (!source.ReadLeading(i, s)) {
        failed = true;
        break;
      }
      sum = s * s + sum;
      ++count;
      if (growing) {
        if (i >= q.start && i < q.end) q.output[i] = RMSValue(sum, count, q.offset);
        continue;
      }
      // The rest of the window's samples in the block the cursor holds, in the same order.
      const int32_t last = std::min(we, source.lead().endIndex() - 1);
      if (last > i) {
        sum = AddSquares(source, i + 1, last - i, sum);
        count += last - i;
        i = last;
      }
    }
    const float v = RMSValue(sum, count, q.offset);
    const int32_t shift = q.alignTrailing ? q.n : 0;
    const int32_t from = std::max(ws + shift, q.start);
    const int32_t to = std::min(we + shift, q.end - 1);
    for (int32_t i = from; i <= to; ++i) q.output[i] = v;
    if (failed) return;
  }
}

// Outputs j0 .. j1 - 1 of a run where both the leaving and the entering sample exist and lie in
// the blocks the cursors hold: the same arithmetic as one step at a time, without the cursor
// tests.
template <bool kAdjust>
double MovingSpan(const Request& q, const float* leaving, const float* entering, int32_t j0,
                  int32_t& j1, double sum, int32_t count) {
  const double o = q.offset;
  for (int32_t k = 0; k < j1 - j0; ++k) {
    // A non-finite sample leaving the window is handled one step at a time.
    if (!std::isfinite(leaving[k])) {
      j1 = j0 + k;
      break;
    }
    double out = leaving[k];
    double in = entering[k];
    if constexpr (kAdjust) {
      out += o;
      in += o;
    }
    sum = (in * in + sum) - out * out;
    q.output[j0 + k] = RMSValue(sum, count, o);
  }
  return sum;
}

// One window per output; the sum moves by one entering and one leaving sample per output.
void ComputeMoving(const Request& q, RMSSource& source) {
  const int32_t h = q.alignTrailing ? q.n - 1 : q.n / 2;
  double sum = 0.0;
  int32_t count = 0;
  const int32_t firstIn = std::max(q.start - h, q.relFirst);
  const int32_t lastIn = std::min(q.start + q.n - h - 1, q.relLast);
  bool failed = false;
  for (int32_t i = firstIn; i <= lastIn; ++i) {
    double s;
    if (!source.ReadLeading(i, s)) {
      failed = true;
      break;
    }
    sum = s * s + sum;
    ++count;
    const int32_t last = std::min(lastIn, source.lead().endIndex() - 1);
    if (last > i) {
      sum = AddSquares(source, i + 1, last - i, sum);
      count += last - i;
      i = last;
    }
  }
  q.output[q.start] = RMSValue(sum, count, q.offset);
  if (failed) return;
  // The last output whose entering sample still lies in the stretch, plus one.
  const int32_t enteringEnd = q.relLast - q.n + h + 2;
  for (int32_t j = q.start + 1; j < q.end; ++j) {
    const int32_t t = j - h - 1;
    const int32_t e = j + q.n - h - 1;
    const SourceCursor& lead = source.lead();
    const SourceCursor& trail = source.trail();
    if (t >= q.relFirst && e <= q.relLast && !trail.NeedsLoad(t) && trail.HasData() &&
        !lead.NeedsLoad(e) && lead.HasData()) {
      const int32_t nextCheck =
          (j + kAbortCheckInterval - 1) / kAbortCheckInterval * kAbortCheckInterval;
      int32_t stop = std::min(
          {q.end, nextCheck, trail.endIndex() + h + 1, lead.endIndex() - q.n + h + 1, enteringEnd});
      if (stop > j) {
        sum = source.offsetIsZero() ? MovingSpan<false>(q, trail.SamplesFrom(t),
                                                        lead.SamplesFrom(e), j, stop, sum, count)
                                    : MovingSpan<true>(q, trail.SamplesFrom(t), lead.SamplesFrom(e),
                                                       j, stop, sum, count);
        if (stop > j) {
          j = stop - 1;
          continue;
        }
      }
    }
    double out = 0.0;
    double in = 0.0;
    const bool leaving = t >= q.relFirst;
    const bool entering = e <= q.relLast;
    bool refresh = false;
    if (leaving) {
      double s;
      if (!source.ReadTrailing(t, s)) return;
      out = s * s;
      refresh = !source.TrailingFinite(t);
    }
    if (entering) {
      double s;
      if (!source.ReadLeading(e, s)) return;
      in = s * s;
    }
    sum = (in + sum) - out;
    count += int32_t(entering) - int32_t(leaving);
    // A running sum keeps a non-finite value for good; once one has left the window, the
    // window's own samples are summed afresh.
    if (refresh && !source.FreshSum(std::max(j - h, q.relFirst), std::min(e, q.relLast), sum)) {
      return;
    }
    q.output[j] = RMSValue(sum, count, q.offset);
    if (j % kAbortCheckInterval == 0) {
      if (q.busy) HostSpinBusyCursor(kSpinStep);
      if (HostUserAborted()) return;
    }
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

void RMSExtension::ComputeRecorded(Handle ownData, Handle output, int16_t block, int16_t start,
                                   int16_t end, bool alignTrailing, LocalDataType** settings) {
  RMSSettings* r = RMSRecord(settings);
  if (r == nullptr || end <= start) return;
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
  const int32_t rangeLength = last - first + 1;
  n = std::min(n, rangeLength);

  SourceReader reader(r->sourceChannel, r->ownChannel, r->useComputed, block, ownData, base,
                      busy.busy(), ReleaseRule::AsCursorsMove);
  RMSSource source(reader, r->recordedOffset, r->recordedOffsetIsZero);
  const Request q{
      out, start, end, alignTrailing, first - base, last - base, n, r->recordedOffset, busy.busy()};
  if (r->blockMode) {
    ComputeBlocks(q, source);
  } else {
    ComputeMoving(q, source);
  }
}
