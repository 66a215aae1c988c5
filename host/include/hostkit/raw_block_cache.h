// The raw blocks a document has decoded, kept up to a size in bytes. Blocks are handed out as
// toolbox handles; trim() gives back the least recently used ones beyond the size, and is only
// called between entry calls, so a handle the module got stays valid for the whole call. A
// caller that goes through the blocks in rows (every computed channel's block b, then b + 1)
// ends each row with endRow(), which gives back the blocks the row left behind: those of a
// channel the row did not read, and those below every block of their channel the row read. The
// rows after it read none of them either. A block above them that an earlier row read ahead
// (a source function computed ahead of the channels that read it) stays for the row that
// reaches it. The last few handles given back are kept for the blocks decoded next, so that
// memory is reused rather than filled up to the size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <utility>

#include "abi/types.h"
#include "hostkit/handle_pool.h"

namespace hostkit {

class RawBlockCache {
 public:
  using Key = std::pair<int16_t, int16_t>;  // channel, block

  explicit RawBlockCache(size_t limitBytes) : limit_(limitBytes) {}
  ~RawBlockCache() { clear(); }
  RawBlockCache(const RawBlockCache&) = delete;
  RawBlockCache& operator=(const RawBlockCache&) = delete;

  // The cached handle, marked as the most recently used; null when it is not cached.
  Handle find(const Key& key);
  // The cached handle, its use left as it was; null when it is not cached.
  Handle peek(const Key& key) const;
  // A handle for a block of `bytes` bytes about to be decoded, its old contents left for the
  // decoding to overwrite; null when memory is short. Give it to insert(), or back to
  // giveBack() when the decoding fails.
  Handle blockHandle(size_t bytes) { return spares_.take(int32_t(bytes)); }
  void giveBack(Handle data) { spares_.give(data); }
  // Takes over a handle of `bytes` bytes.
  void insert(const Key& key, Handle data, size_t bytes);
  void trim();
  // Gives back every block that the row since the last endRow() (or since the first block) left
  // behind.
  void endRow();
  void clear();

  void setLimit(size_t limitBytes) { limit_ = limitBytes; }
  size_t limit() const { return limit_; }
  size_t bytes() const { return bytes_; }

 private:
  struct Entry {
    Handle data;
    size_t bytes;
    std::list<Key>::iterator use;
    uint64_t row;  // the row in which it was last read
  };

  // Marks the block as read in this row.
  void noteRead(const Key& key, Entry& entry);
  void drop(std::map<Key, Entry>::iterator found);

  // A computation goes through the blocks in turn, decoding the next block of each channel it
  // reads (at most the 32 of a document); all but the last of a stretch have one size.
  static constexpr size_t kSpares = 32;

  HandlePool spares_{kSpares};
  size_t limit_;
  size_t bytes_ = 0;
  uint64_t row_ = 0;
  std::map<int16_t, int16_t> rowLowest_;  // each channel's lowest block read in this row
  std::list<Key> uses_;                   // most recently used first
  std::map<Key, Entry> entries_;
};

}  // namespace hostkit
