// Reading a function's source channel across the blocks of a stretch, for computations over
// recorded data. Indices count from the first sample of the requested block. Every block got
// from the host is given back by the objects that hold it, by the release rule of the
// computation, and not while an exception from a service leaves them (see UnwindWatch).
#pragma once

#include <climits>
#include <cstdint>

#include "abi/types.h"
#include "framework/unwind_watch.h"

// When the blocks that the cursors of one request fetched go back to the host.
enum class ReleaseRule {
  // A cursor releases the block it leaves, and the block it holds when it ends, unless another
  // cursor of the request holds that block too: the last one to let go of it releases it.
  AsCursorsMove,
  // Nothing goes back while the request runs; when the reader ends, every block from the
  // lowest fetched to the highest, in that order.
  LowestToHighestAtEnd,
};

// How a computation gets and releases the source's blocks: computed data when the settings
// say so; otherwise raw data, where the own channel's requested block is the ownData that came
// with the call and is never released. It outlives the cursors that read through it.
class SourceReader {
 public:
  SourceReader(int16_t sourceChannel, int16_t ownChannel, bool useComputed, int16_t requestedBlock,
               Handle ownData, int32_t base, bool busy, ReleaseRule rule);
  ~SourceReader() noexcept(false);
  SourceReader(const SourceReader&) = delete;
  SourceReader& operator=(const SourceReader&) = delete;

  // The document position of the requested block's first sample.
  int32_t base() const { return base_; }
  bool busy() const { return busy_; }

 private:
  friend class SourceCursor;
  friend class FetchedBlock;

  Handle Get(int16_t block) const;
  void Release(int16_t block) const;
  // A cursor has taken a block with data, or lets go of one; the rule decides what goes back.
  void Hold(int16_t block);
  void LetGo(int16_t block);

  struct Holders {
    int16_t block;
    int16_t count;
  };
  // At most this many blocks are held at once by the cursors of one request.
  static constexpr int kMaxHeld = 4;

  int16_t sourceChannel_;
  int16_t ownChannel_;
  bool useComputed_;
  int16_t requestedBlock_;
  Handle ownData_;
  int32_t base_;
  bool busy_;
  ReleaseRule rule_;
  // Lowest and highest block fetched with data (lowest starts at the requested block, highest
  // at 0).
  int16_t lowest_;
  int16_t highest_ = 0;
  Holders held_[kMaxHeld] = {};
  UnwindWatch watch_;
};

// One forward-only stream of positions over the source. A fresh cursor holds no block, and its
// end index lies below every position, so that the first read loads. It lets go of the block
// it holds when it moves on and when it ends.
class SourceCursor {
 public:
  SourceCursor() = default;
  ~SourceCursor() noexcept(false);
  SourceCursor(const SourceCursor&) = delete;
  SourceCursor& operator=(const SourceCursor&) = delete;

  // The block it holds (0 for none, also after a failed load).
  int16_t block() const { return block_; }
  int32_t firstIndex() const { return firstIndex_; }
  int32_t endIndex() const { return endIndex_; }

  // Whether index lies beyond what the cursor holds, so that reading it loads a block.
  bool NeedsLoad(int32_t index) const { return index >= endIndex_; }

  // Lets go of the block it holds, then moves to the block that holds index: looks the block
  // up, gets its data, spins the busy cursor when the call is busy. False when no data came
  // back (the cursor then holds block 0) or when the block does not hold index; reads over the
  // failed block's indices then fail without asking again. One reader for the cursor's life.
  bool Load(int32_t index, SourceReader& reader);

  // Whether the block it holds has data (index must lie below endIndex()).
  bool HasData() const { return samples_ != nullptr; }

  // The sample at index, which must lie in [firstIndex(), endIndex()) of a block with data.
  float operator[](int32_t index) const { return samples_[index - firstIndex_]; }

  // The samples of the block from index on, up to endIndex().
  const float* SamplesFrom(int32_t index) const { return samples_ + (index - firstIndex_); }

 private:
  SourceReader* reader_ = nullptr;
  int16_t block_ = 0;
  const float* samples_ = nullptr;
  int32_t firstIndex_ = 0;
  int32_t endIndex_ = INT32_MIN;
  UnwindWatch watch_;
};

// The requested block alone, got when the holder begins and released when it ends, also when
// no data came back.
class FetchedBlock {
 public:
  FetchedBlock(const SourceReader& reader, int16_t block);
  ~FetchedBlock() noexcept(false);
  FetchedBlock(const FetchedBlock&) = delete;
  FetchedBlock& operator=(const FetchedBlock&) = delete;

  // The block's samples; null when no data came back.
  const float* samples() const { return samples_; }

 private:
  const SourceReader& reader_;
  int16_t block_;
  const float* samples_;
  UnwindWatch watch_;
};
