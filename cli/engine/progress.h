// Progress of long runs: the steps done (blocks computed, runs sampled) and the module's busy
// service calls. The terminal sink shows one line on standard error, only when it is a terminal.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "hostkit/host.h"

namespace modhost {

class ProgressSink {
 public:
  virtual ~ProgressSink() = default;
  // `done` of `total` steps of the task are finished.
  virtual void advance(const std::string& task, size_t done, size_t total) = 0;
  // A busy service call of the module (begin, end, cursor) in the step under way.
  virtual void busy(hostkit::BusyEvent event, int32_t value) = 0;
  // The work is over: the line, if any, is cleared.
  virtual void finish() = 0;
};

class TerminalProgress : public ProgressSink {
 public:
  TerminalProgress();
  void advance(const std::string& task, size_t done, size_t total) override;
  void busy(hostkit::BusyEvent event, int32_t value) override;
  void finish() override;

 private:
  void show(bool now);

  bool terminal_;
  bool shown_ = false;
  std::string task_;
  size_t done_ = 0;
  size_t total_ = 0;
  unsigned spin_ = 0;
  std::chrono::steady_clock::time_point lastShown_{};
};

}  // namespace modhost
