#include "hostkit/raw_block_cache.h"

#include "toolbox/memory.h"

namespace hostkit {

Handle RawBlockCache::find(const Key& key) {
  auto found = entries_.find(key);
  if (found == entries_.end()) return nullptr;
  uses_.splice(uses_.begin(), uses_, found->second.use);
  found->second.row = row_;
  return found->second.data;
}

Handle RawBlockCache::peek(const Key& key) const {
  auto found = entries_.find(key);
  return found == entries_.end() ? nullptr : found->second.data;
}

void RawBlockCache::insert(const Key& key, Handle data, size_t bytes) {
  uses_.push_front(key);
  entries_[key] = Entry{data, bytes, uses_.begin(), row_};
  bytes_ += bytes;
}

void RawBlockCache::trim() {
  while (bytes_ > limit_ && !uses_.empty()) dropOldest();
}

void RawBlockCache::endRow() {
  // The blocks read least recently are at the back: those of earlier rows come first.
  while (!uses_.empty() && entries_.at(uses_.back()).row != row_) dropOldest();
  ++row_;
}

void RawBlockCache::dropOldest() {
  auto found = entries_.find(uses_.back());
  bytes_ -= found->second.bytes;
  spares_.give(found->second.data);
  entries_.erase(found);
  uses_.pop_back();
}

void RawBlockCache::clear() {
  for (auto& [key, entry] : entries_) DisposeHandle(entry.data);
  entries_.clear();
  uses_.clear();
  bytes_ = 0;
}

}  // namespace hostkit
