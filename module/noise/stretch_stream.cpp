/*
 * Splits a forward walk over a stretch into runs that each lie in one loaded block, and judges
 * each block's samples once. Ready goes first: BlockFinite scans the block that Ready left in the
 * cursor.
 */
#include "noise/stretch_stream.h"

#include <algorithm>

#include "noise/finite_samples.h"

bool StretchStream::Ready(SourceReader& reader, int64_t& steps) {
  samples_ = nullptr;
  if (position_ < relFirst_) {
    steps = std::min(steps, relFirst_ - position_);
    return true;
  }
  if (position_ > relLast_) return true;
  // Inside the stretch, whose positions the caller keeps within 32 bits.
  const int32_t p = int32_t(position_);
  if (cursor_.NeedsLoad(p)) {
    if (!cursor_.Load(p, reader)) return false;
  } else if (!cursor_.HasData()) {
    return false;
  }
  samples_ = cursor_.SamplesFrom(p);
  // endIndex is one past the block while relLast_ is included: p 90, endIndex 100 and relLast_ 95
  // leave 6 steps.
  steps = std::min({steps, int64_t(cursor_.endIndex()) - p, relLast_ - p + 1});
  return true;
}

bool StretchStream::BlockFinite() {
  if (samples_ == nullptr) return false;
  if (cursor_.block() != lookedAt_) {
    lookedAt_ = cursor_.block();
    const int32_t first = cursor_.firstIndex();
    blockFinite_ = AllFinite(cursor_.SamplesFrom(first), int64_t(cursor_.endIndex()) - first);
  }
  return blockFinite_;
}
