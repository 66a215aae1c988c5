/*
 * Keeps sample blocks in a map by channel and block, with uses_ listing the keys from most to
 * least recently read. A read through find moves its key to the front and marks it with the
 * current row; trim and endRow drop entries from the back and hand their memory to spares_.
 */
#include "hostkit/raw_block_cache.h"

#include <algorithm>
#include <iterator>

#include "toolbox/memory.h"

namespace hostkit {

Handle RawBlockCache::find(const Key& key) {
  auto found = entries_.find(key);
  if (found == entries_.end()) return nullptr;
  uses_.splice(uses_.begin(), uses_, found->second.use);
  noteRead(key, found->second);
  return found->second.data;
}

Handle RawBlockCache::peek(const Key& key) const {
  auto found = entries_.find(key);
  return found == entries_.end() ? nullptr : found->second.data;
}

// The key must be new, or uses_ would list it twice. limit_ is not enforced here, so bytes_ may
// exceed it until trim runs.
void RawBlockCache::insert(const Key& key, Handle data, size_t bytes) {
  uses_.push_front(key);
  Entry& entry = entries_[key] = Entry{data, bytes, uses_.begin(), row_};
  noteRead(key, entry);
  bytes_ += bytes;
}

void RawBlockCache::noteRead(const Key& key, Entry& entry) {
  entry.row = row_;
  const auto [lowest, fresh] = rowLowest_.try_emplace(key.first, key.second);
  if (!fresh) lowest->second = std::min(lowest->second, key.second);
}

void RawBlockCache::trim() {
  while (bytes_ > limit_ && !uses_.empty()) drop(entries_.find(uses_.back()));
}

void RawBlockCache::endRow() {
  // The blocks read least recently are at the back: those of earlier rows come first.
  auto next = uses_.end();
  while (next != uses_.begin()) {
    const auto use = std::prev(next);
    const auto found = entries_.find(*use);
    if (found->second.row == row_) break;
    const auto lowest = rowLowest_.find(use->first);
    // This row read the channel from a lower block, so the entry still lies ahead: if the row's
    // lowest block was 5, a leftover 7 stays and a leftover 4 goes.
    if (lowest != rowLowest_.end() && lowest->second < use->second) {
      next = use;  // read ahead by an earlier row, for a later one
    } else {
      drop(found);
    }
  }
  rowLowest_.clear();
  ++row_;
}

void RawBlockCache::drop(std::map<Key, Entry>::iterator found) {
  bytes_ -= found->second.bytes;
  spares_.give(found->second.data);
  uses_.erase(found->second.use);
  entries_.erase(found);
}

void RawBlockCache::clear() {
  for (auto& [key, entry] : entries_) DisposeHandle(entry.data);
  entries_.clear();
  uses_.clear();
  bytes_ = 0;
}

}  // namespace hostkit
