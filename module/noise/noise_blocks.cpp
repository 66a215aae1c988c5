// Consecutive windows of n positions laid from the stretch's first sample (the last one of the
// stretch may be shorter). Each window is read twice: once for its mean, once for the squared
// deviations from it, each pass through a cursor of its own.
#include "noise/noise_blocks.h"

#include <algorithm>

#include "noise/block_windows.h"
#include "noise/stretch_stream.h"

namespace {

// Whole windows whose values are formed together before they are written.
constexpr int64_t kWindowsAtOnce = 64;

constexpr auto kIdentity = [](float x, int64_t) { return double(x); };

auto DeviationFrom(double mean) {
  return [mean](float x, int64_t) {
    const double d = double(x) - mean;
    return d * d;
  };
}

// The two passes over the windows. Each readies its stream for as far as the block it reaches
// goes, so that the windows inside that block are read from there, summed as SumSamples sums a
// run; a window that crosses into another block, or meets one without data, is summed through
// the streams.
class BlockPasses {
 public:
  BlockPasses(const NoiseRequest& request, SourceReader& reader, int64_t from)
      : request_(request),
        reader_(reader),
        meanPass_(request.relFirst, request.relLast, from),
        deviationPass_(request.relFirst, request.relLast, from) {}

  // The sum of squared deviations over the window w..e from its mean. A block whose data
  // cannot be had ends the sum that reached it; the mean is still formed over the whole window.
  double Deviations(int64_t w, int64_t e) {
    const int64_t count = e - w + 1;
    if (e >= heldEnd_ || w < held_) Hold(w, e);
    if (w >= held_ && e < heldEnd_) return HeldDeviations(w, count);
    meanPass_.MoveTo(w);
    const double mean = SumSamples(meanPass_, reader_, count, kIdentity).sum / double(count);
    deviationPass_.MoveTo(w);
    return SumSamples(deviationPass_, reader_, count, DeviationFrom(mean)).sum;
  }

  // The windows of n from w on that lie whole in the runs held and whose values are asked for
  // at all their n positions, shown positions after them; answers the first window not done.
  int64_t WholeWindows(int64_t w, int64_t shown) {
    const int64_t n = request_.n;
    const int64_t last = std::min(heldEnd_, request_.end - shown);
    if (w + shown < request_.start) return w;
    if (w < held_ || w + n > last) return w;
    const int64_t count = (last - w) / n;
    for (int64_t done = 0; done < count;) {
      float values[kWindowsAtOnce];
      const int64_t windows = std::min<int64_t>(count - done, kWindowsAtOnce);
      WindowValues(run_ + (w - held_), request_.n, windows, request_.value, values);
      for (int64_t i = 0; i < windows; ++i, w += n)
        std::fill_n(request_.output + w + shown, n, values[i]);
      done += windows;
    }
    return w;
  }

 private:
  // Deviations over count positions from w on, in the runs held, summed as SumSamples sums a run.
  double HeldDeviations(int64_t w, int64_t count) const {
    return WindowDeviations(run_ + (w - held_), count);
  }

  // Readies the mean pass at w for the rest of the block that holds w and, when that holds the
  // window w..e, the deviation pass too: the blocks are fetched in the order in which the passes
  // read them window by window.
  void Hold(int64_t w, int64_t e) {
    held_ = heldEnd_ = w;
    int64_t steps = request_.relLast - w + 1;
    meanPass_.MoveTo(w);
    if (!meanPass_.Ready(reader_, steps) || !meanPass_.inside() || w + steps <= e) return;
    int64_t same = steps;
    deviationPass_.MoveTo(w);
    if (!deviationPass_.Ready(reader_, same) || !deviationPass_.inside() || same != steps) return;
    run_ = meanPass_.samples();
    heldEnd_ = w + steps;
  }

  const NoiseRequest& request_;
  SourceReader& reader_;
  StretchStream meanPass_;
  StretchStream deviationPass_;
  // Both passes hold the positions held_ .. heldEnd_ - 1 of one block, whose samples from
  // held_ on are these.
  int64_t held_ = 0;
  int64_t heldEnd_ = 0;
  const float* run_ = nullptr;
};

}  // namespace

void ComputeNoiseBlocks(const NoiseRequest& request, SourceReader& reader) {
  const int64_t n = request.n;
  const int64_t holdingZero = request.relFirst + n * ((-request.relFirst) / n);
  // A trailing window's value shows on the next window's positions, so the window before the
  // one that holds position 0 is computed too when the stretch has one; the stretch's first
  // window has none before it and shows 0.
  int64_t w = holdingZero;
  if (request.alignTrailing && holdingZero - n >= request.relFirst) w -= n;
  const int64_t shown = request.alignTrailing ? n : 0;
  BlockPasses passes(request, reader, w);
  while (w < request.end) {
    int64_t e = w + n - 1;
    if (e + shown < request.start) {
      w += n;
      continue;
    }
    e = std::min(e, request.relLast);
    if (request.alignTrailing && w == request.relFirst) request.Fill(w, e, 0.0f);
    request.Fill(w + shown, e + shown, request.value(passes.Deviations(w, e), int32_t(e - w + 1)));
    w = passes.WholeWindows(w + n, shown);
  }
}
