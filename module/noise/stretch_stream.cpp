/*
 * Cuts a forward walk over source positions into runs that lie wholly before, inside or after the
 * stretch and, inside it, within one block, and remembers for two blocks whether their samples are
 * all finite.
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
  // relLast_ is itself in the stretch, hence the + 1: with p = 10, endIndex() = 16 and relLast_ =
  // 12, steps is at most min(6, 3) = 3.
  steps = std::min({steps, int64_t(cursor_.endIndex()) - p, relLast_ - p + 1});
  return true;
}

bool FiniteBlocks::Of(const SourceCursor& cursor) {
  for (const Answer& answer : answers_) {
    if (answer.block == cursor.block()) return answer.finite;
  }
  const int32_t first = cursor.firstIndex();
  Answer& answer = answers_[older_];
  older_ = 1 - older_;
  answer = {cursor.block(),
            AllFinite(cursor.SamplesFrom(first), int64_t(cursor.endIndex()) - first)};
  return answer.finite;
}

bool StretchStream::BlockFinite(FiniteBlocks& blocks) const {
  return samples_ != nullptr && blocks.Of(cursor_);
}
