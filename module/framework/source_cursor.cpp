/*
 * Streams a source channel's samples block by block, turning an index relative to the requested
 * block into a document block and an offset. A cursor's Load fetches through SourceReader::Get and
 * registers the block with Hold; moving on or ending calls LetGo. Depending on the rule, the
 * reader counts holders and releases a block when the last one lets go, or widens a range that its
 * destructor releases. FetchedBlock bypasses that bookkeeping and pairs Get with Release itself.
 */
#include "framework/source_cursor.h"

#include "framework/document.h"
#include "framework/host_services.h"

namespace {
constexpr int16_t kSpinStep = 15;
}

SourceReader::SourceReader(int16_t sourceChannel, int16_t ownChannel, bool useComputed,
                           int16_t requestedBlock, Handle ownData, int32_t base, bool busy,
                           ReleaseRule rule)
    : sourceChannel_(sourceChannel),
      ownChannel_(ownChannel),
      useComputed_(useComputed),
      requestedBlock_(requestedBlock),
      ownData_(ownData),
      base_(base),
      busy_(busy),
      rule_(rule),
      lowest_(requestedBlock) {}

SourceReader::~SourceReader() noexcept(false) {
  if (rule_ != ReleaseRule::LowestToHighestAtEnd || watch_.Unwinding()) return;
  // Covers the whole range, gaps included: with block 5 requested and only block 7 fetched, it
  // releases 5, 6 and 7. If nothing was fetched, highest_ is still 0 and the loop does not run for
  // a positive requested block.
  for (int32_t b = lowest_; b <= highest_; ++b) Release(int16_t(b));
}

Handle SourceReader::Get(int16_t block) const {
  if (useComputed_) return DocGetComputedData(sourceChannel_, block);
  // This block came with the call, so Release must skip it under exactly the same condition.
  if (sourceChannel_ == ownChannel_ && block == requestedBlock_) return ownData_;
  return DocGetRawData(sourceChannel_, block);
}

void SourceReader::Release(int16_t block) const {
  if (useComputed_) {
    DocReleaseComputedData(sourceChannel_, block);
  } else if (sourceChannel_ != ownChannel_ || block != requestedBlock_) {
    DocReleaseRawData(sourceChannel_, block);
  }
}

void SourceReader::Hold(int16_t block) {
  if (block < lowest_) lowest_ = block;
  if (block > highest_) highest_ = block;
  if (rule_ != ReleaseRule::AsCursorsMove) return;
  Holders* free = nullptr;
  for (Holders& h : held_) {
    if (h.count > 0 && h.block == block) {
      ++h.count;
      return;
    }
    // The search goes on past a free slot because a later slot may already hold this block; a
    // second entry would split its count and release it twice.
    if (h.count == 0 && free == nullptr) free = &h;
  }
  // More cursors than kMaxHeld would be a fault of the computation's code.
  *free = {block, 1};
}

void SourceReader::LetGo(int16_t block) {
  if (rule_ != ReleaseRule::AsCursorsMove) return;
  for (Holders& h : held_) {
    if (h.count > 0 && h.block == block) {
      if (--h.count == 0) Release(block);
      return;
    }
  }
}

SourceCursor::~SourceCursor() noexcept(false) {
  if (block_ > 0 && !watch_.Unwinding()) reader_->LetGo(block_);
}

bool SourceCursor::Load(int32_t index, SourceReader& reader) {
  if (block_ > 0) reader_->LetGo(block_);
  reader_ = &reader;
  BlockPosition place;
  DocPositionToBlock(reader.base() + index, &place);
  block_ = place.block;
  const Handle data = reader.Get(block_);
  // With base 1000 and index 250, position 1250 at offset 50 gives a first index of 200; a block
  // length of 100 then ends the range at 300.
  firstIndex_ = index - place.offset;
  endIndex_ = firstIndex_ + DocBlockLength(block_);
  if (reader.busy()) HostSpinBusyCursor(kSpinStep);
  if (data == nullptr) {
    // Block 0 keeps the next Load and the destructor from letting go of a block that was never
    // held.
    block_ = 0;
    samples_ = nullptr;
    return false;
  }
  reader.Hold(block_);
  // A block that does not hold the index it was looked up for cannot be read safely; it is
  // still held, so that it is released like any other.
  if (index < firstIndex_ || index >= endIndex_) {
    samples_ = nullptr;
    return false;
  }
  // The pointer outlives this call, so the block must stay held for as long as the cursor reads
  // from it.
  samples_ = reinterpret_cast<const float*>(*data);
  return true;
}

// Keeps a reference to the reader for the release at its end, so the reader must outlive it.
FetchedBlock::FetchedBlock(const SourceReader& reader, int16_t block)
    : reader_(reader), block_(block) {
  const Handle data = reader.Get(block);
  samples_ = data != nullptr ? reinterpret_cast<const float*>(*data) : nullptr;
}

FetchedBlock::~FetchedBlock() noexcept(false) {
  if (!watch_.Unwinding()) reader_.Release(block_);
}
