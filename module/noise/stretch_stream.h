// A stream of positions over the source that only moves forward, read through a cursor of
// its own. Positions outside the stretch take part in nothing, and the stream reads no data
// there.
#pragma once

#include <cstdint>

#include "framework/source_cursor.h"

// Whether the source's blocks hold finite samples alone, for the streams over one source: a
// block is looked at once while it is one of the last two asked about, whichever stream asks.
class FiniteBlocks {
 public:
  // Whether every sample of the block that cursor holds, with its data, is finite.
  bool Of(const SourceCursor& cursor);

 private:
  struct Answer {
    int16_t block = 0;  // none
    bool finite = false;
  };
  Answer answers_[2];
  int32_t older_ = 0;
};

class StretchStream {
 public:
  StretchStream(int64_t relFirst, int64_t relLast, int64_t position)
      : relFirst_(relFirst), relLast_(relLast), position_(position) {}

  // Readies the stream for its next steps: cuts steps to the run over which it stays on one
  // side of the stretch's bounds and, inside, in one block, whose data it gets when it reaches
  // it. At least one step is left. False when the data of the block cannot be had.
  bool Ready(SourceReader& reader, int64_t& steps);

  // Whether the run readied lies in the stretch; then samples() holds it.
  bool inside() const { return samples_ != nullptr; }
  const float* samples() const { return samples_; }

  // Whether every sample of the block that holds the run readied is finite (false outside the
  // stretch), as blocks answers it.
  bool BlockFinite(FiniteBlocks& blocks) const;

  int64_t position() const { return position_; }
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

// What SumSamples gathered: the sum, the number of samples in it, and whether every sample
// asked for could be had.
struct SampleSum {
  double sum = 0.0;
  int64_t count = 0;
  bool complete = true;
};

// The sum of term(x[k], k0 + k) over the count samples from x on, in four partial sums that
// keep the additions independent of each other.
template <class Term>
double SumRun(const float* x, int64_t count, int64_t k0, Term term) {
  double partial[4] = {0.0, 0.0, 0.0, 0.0};
  int64_t k = 0;
  for (; k + 4 <= count; k += 4) {
    for (int m = 0; m < 4; ++m) partial[m] += term(x[k + m], k0 + k + m);
  }
  for (; k < count; ++k) partial[0] += term(x[k], k0 + k);
  return (partial[0] + partial[1]) + (partial[2] + partial[3]);
}

// The sum of sumRun(x, steps, k) over the runs of samples x at the next count positions of the
// stream that lie in the stretch, a run at a time (k numbers a run's first sample among them,
// from 0), and moves the stream past them. Data that cannot be had end the sum, with the stream
// left on the position that failed.
template <class RunSum>
SampleSum SumSampleRuns(StretchStream& stream, SourceReader& reader, int64_t count, RunSum sumRun) {
  SampleSum total;
  while (count > 0) {
    int64_t steps = count;
    if (!stream.Ready(reader, steps)) {
      total.complete = false;
      return total;
    }
    if (const float* x = stream.samples()) {
      total.sum += sumRun(x, steps, total.count);
      total.count += steps;
    }
    stream.Advance(steps);
    count -= steps;
  }
  return total;
}

// The sum of term(x, k) over the samples x at the next count positions of the stream that lie
// in the stretch, k numbering them from 0, each run summed by SumRun.
template <class Term>
SampleSum SumSamples(StretchStream& stream, SourceReader& reader, int64_t count, Term term) {
  return SumSampleRuns(stream, reader, count, [&](const float* x, int64_t steps, int64_t k0) {
    return SumRun(x, steps, k0, term);
  });
}
