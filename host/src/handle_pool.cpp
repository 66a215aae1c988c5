/*
 * Keeps returned handles for reuse, matched by exact size, so that a new one is allocated just
 * when no spare fits. The pool owns its spares until it hands them out and disposes of the rest at
 * its end.
 */
#include "hostkit/handle_pool.h"

#include <cstring>
#include <iterator>

#include "toolbox/memory.h"

namespace hostkit {

HandlePool::~HandlePool() {
  for (Handle spare : spares_) DisposeHandle(spare);
}

Handle HandlePool::spare(int32_t bytes) {
  for (auto it = spares_.rbegin(); it != spares_.rend(); ++it) {
    if (GetHandleSize(*it) != bytes) continue;
    Handle found = *it;
    // A reverse iterator's base lies one element further on, hence the step before erasing.
    spares_.erase(std::next(it).base());
    return found;
  }
  return nullptr;
}

Handle HandlePool::take(int32_t bytes) {
  if (Handle found = spare(bytes)) return found;
  return NewHandle(bytes);
}

Handle HandlePool::takeCleared(int32_t bytes) {
  Handle found = spare(bytes);
  if (found == nullptr) return NewHandle(bytes);
  // A spare still holds the bytes of its last use.
  std::memset(*found, 0, size_t(bytes));
  return found;
}

void HandlePool::give(Handle handle) {
  if (handle == nullptr) return;
  if (spares_.size() < mostSpares_) {
    spares_.push_back(handle);
    return;
  }
  DisposeHandle(handle);
}

}  // namespace hostkit
