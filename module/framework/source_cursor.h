// Reading a function's source channel across the blocks of a stretch, for computations over
// recorded data. Indices count from the first sample of the requested block.
#pragma once

#include <climits>
#include <cstdint>

#include "abi/types.h"

// How a computation gets and releases the source's blocks: computed data when the settings
// say so; otherwise raw data, where the own channel's requested block is the ownData that came
// with the call and is never released.
class SourceReader {
 public:
  SourceReader(int16_t sourceChannel, int16_t ownChannel, bool useComputed, int16_t requestedBlock,
               Handle ownData, int32_t base, bool busy);

  Handle Get(int16_t block) const;
  void Release(int16_t block) const;

  // The document position of the requested block's first sample.
  int32_t base() const { return base_; }
  bool busy() const { return busy_; }

  // Lowest and highest block fetched with data (lowest starts at the requested block,
  // highest at 0).
  int16_t lowestFetched() const { return lowest_; }
  int16_t highestFetched() const { return highest_; }
  void NoteFetched(int16_t block);

 private:
  int16_t sourceChannel_;
  int16_t ownChannel_;
  bool useComputed_;
  int16_t requestedBlock_;
  Handle ownData_;
  int32_t base_;
  bool busy_;
  int16_t lowest_;
  int16_t highest_ = 0;
};

// One forward-only stream of positions over the source. A fresh cursor holds no block, and its
// end index lies below every position, so that the first read loads.
class SourceCursor {
 public:
  // The block it holds (0 for none, also after a failed load).
  int16_t block() const { return block_; }
  int32_t firstIndex() const { return firstIndex_; }
  int32_t endIndex() const { return endIndex_; }

  // Whether index lies beyond what the cursor holds, so that reading it loads a block.
  bool NeedsLoad(int32_t index) const { return index >= endIndex_; }

  // Moves to the block that holds index: looks the block up, gets its data, spins the busy
  // cursor when the call is busy. False when no data came back (the cursor then holds block 0)
  // or when the block does not hold index; reads over the failed block's indices then fail
  // without asking again.
  bool Load(int32_t index, SourceReader& reader);

  // Whether the block it holds has data (index must lie below endIndex()).
  bool HasData() const { return samples_ != nullptr; }

  // The sample at index, which must lie in [firstIndex(), endIndex()) of a block with data.
  float operator[](int32_t index) const { return samples_[index - firstIndex_]; }

  // The samples of the block from index on, up to endIndex().
  const float* SamplesFrom(int32_t index) const { return samples_ + (index - firstIndex_); }

 private:
  int16_t block_ = 0;
  const float* samples_ = nullptr;
  int32_t firstIndex_ = 0;
  int32_t endIndex_ = INT32_MIN;
};
