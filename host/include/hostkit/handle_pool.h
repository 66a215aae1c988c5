// Spare toolbox handles kept for reuse. The host makes and gives back a handle of a block's
// samples for every block it decodes or computes; reusing the last few spares saves the
// allocator and the kernel a fresh, zero-filled block each time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "abi/types.h"

namespace hostkit {

class HandlePool {
 public:
  explicit HandlePool(size_t mostSpares) : mostSpares_(mostSpares) {}
  ~HandlePool();
  HandlePool(const HandlePool&) = delete;
  HandlePool& operator=(const HandlePool&) = delete;

  // A handle of exactly `bytes` bytes whose contents the caller overwrites: a spare of that
  // size when one is kept, else a new one. Null when memory is short.
  Handle take(int32_t bytes);
  // The same, zero-filled as NewHandle's.
  Handle takeCleared(int32_t bytes);
  // Keeps the handle as a spare, or disposes of it when enough are kept. Null does nothing.
  void give(Handle handle);

  size_t spareCount() const { return spares_.size(); }

 private:
  // A spare of exactly that size, taken out of the pool; null when none is kept.
  Handle spare(int32_t bytes);

  size_t mostSpares_;
  std::vector<Handle> spares_;  // most recently given last
};

}  // namespace hostkit
