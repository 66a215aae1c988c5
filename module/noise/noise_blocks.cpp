// Consecutive windows of n positions laid from the stretch's first sample (the last one of the
// stretch may be shorter). Each window is read twice: once for its mean, once for the squared
// deviations from it.
#include "noise/noise_blocks.h"

#include <algorithm>

#include "noise/stretch_stream.h"

void ComputeNoiseBlocks(const NoiseRequest& q, SourceReader& reader) {
  const int64_t n = q.n;
  const int64_t holdingZero = q.relFirst + n * ((-q.relFirst) / n);
  // A trailing window's value shows on the next window's positions, so the window before the
  // one that holds position 0 is computed too when the stretch has one; the stretch's first
  // window has none before it and shows 0.
  int64_t w = holdingZero;
  if (q.alignTrailing && holdingZero - n >= q.relFirst) w -= n;
  const int64_t shown = q.alignTrailing ? n : 0;
  StretchStream meanPass(q.relFirst, q.relLast, w);
  StretchStream deviationPass(q.relFirst, q.relLast, w);
  for (; w < q.end; w += n) {
    int64_t e = w + n - 1;
    if (e + shown < q.start) continue;
    e = std::min(e, q.relLast);
    if (q.alignTrailing && w == q.relFirst) q.Fill(w, e, 0.0f);
    const int64_t count = e - w + 1;

    // A block whose data cannot be had ends the sum that reached it; the window's value is
    // still formed over the whole window.
    meanPass.MoveTo(w);
    const double mean =
        SumSamples(meanPass, reader, count, [](float x, int64_t) { return double(x); }).sum /
        double(count);
    deviationPass.MoveTo(w);
    const double deviations = SumSamples(deviationPass, reader, count, [&](float x, int64_t) {
                                const double d = double(x) - mean;
                                return d * d;
                              }).sum;
    q.Fill(w + shown, e + shown, q.value(deviations, int32_t(count)));
  }
}
