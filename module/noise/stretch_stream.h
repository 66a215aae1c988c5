// A stream of positions over the source that only moves forward, read through a cursor of
// its own. Positions outside the stretch take part in nothing, and the stream reads no data
// there.
#pragma once

#include <cstdint>

#include "framework/source_cursor.h"

class StretchStream {
 public:
  StretchStream(int64_t relFirst, int64_t relLast, int64_t position)
      : relFirst_(relFirst), relLast_(relLast), position_(position) {}

  int64_t position() const { return position_; }

  // Readies the stream for its next steps: cuts steps to the run over which it stays on one
  // side of the stretch's bounds and, inside, in one block, whose data it gets when it reaches
  // it. At least one step is left. False when the data of the block cannot be had.
  bool Ready(SourceReader& reader, int64_t& steps);

  // Whether the run readied lies in the stretch; then samples() holds it.
  bool inside() const { return samples_ != nullptr; }
  const float* samples() const { return samples_; }

  void Advance(int64_t steps) { position_ += steps; }
  // Moves forward to position.
  void MoveTo(int64_t position) { position_ = position; }

 private:
  int64_t relFirst_;
  int64_t relLast_;
  int64_t position_;
  const float* samples_ = nullptr;
  SourceCursor cursor_;
};

// Calls visit(x) for the samples at the next count positions of the stream that lie in the
// stretch, and moves the stream past them. False, with the stream left on the position that
// failed, when data cannot be had.
template <class Visit>
bool VisitSamples(StretchStream& stream, SourceReader& reader, int64_t count, Visit visit) {
  while (count > 0) {
    int64_t steps = count;
    if (!stream.Ready(reader, steps)) return false;
    if (const float* x = stream.samples()) {
      for (int64_t k = 0; k < steps; ++k) visit(x[k]);
    }
    stream.Advance(steps);
    count -= steps;
  }
  return true;
}
