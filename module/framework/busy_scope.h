// The host's busy state over one request for recorded data: begun when the scope begins and
// ended when it ends, but not while an exception from a service leaves it.
#pragma once

#include <cstdint>

#include "framework/unwind_watch.h"

class BusyScope {
 public:
  // Begins the busy state; a request of more than 100 outputs also shows the busy cursor and
  // is busy(): the cursor then spins as blocks are fetched.
  explicit BusyScope(int32_t outputs);
  ~BusyScope() noexcept(false);
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

  bool busy() const { return busy_; }

 private:
  bool busy_;
  UnwindWatch watch_;
};
