// One Noise request over recorded data, as the block and the moving-window computations see
// it. Positions count from the requested block's first sample.
#pragma once

#include <algorithm>
#include <cstdint>

#include "noise/noise_value.h"

struct NoiseRequest {
  float* output;
  int32_t start;  // first output position
  int32_t end;    // one past the last
  bool alignTrailing;
  int64_t relFirst;  // the stretch that bounds every window: relFirst <= 0 <= start
  int64_t relLast;   // end - 1 <= relLast
  int32_t n;         // window length, 2 up to the stretch's length
  NoiseValueForm value;
  bool busy;

  // Writes v at the positions from..to that were asked for.
  void Fill(int64_t from, int64_t to, float v) const {
    const int64_t last = std::min<int64_t>(to, end - 1);
    for (int64_t p = std::max<int64_t>(from, start); p <= last; ++p) output[p] = v;
  }
};
