// Progress of long runs: the steps done (opening, blocks computed and written, runs sampled,
// outputs finished) and the module's busy service calls. The terminal sink shows one line on
// standard error, only when it is a terminal; in a batch, the line names the recording and the
// time the whole batch has left.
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

// The progress of one recording of a batch, told as part of the whole: recordings weigh as
// their sizes, and the time left is the time so far scaled by what is still to do.
class BatchProgress : public ProgressSink {
 public:
  explicit BatchProgress(ProgressSink& inner, uint64_t totalWeight);
  // The next recording (1 of count), of the weight given.
  void beginFile(size_t number, size_t count, const std::string& name, uint64_t weight);
  void advance(const std::string& task, size_t done, size_t total) override;
  void busy(hostkit::BusyEvent event, int32_t value) override { inner_.busy(event, value); }
  void finish() override { inner_.finish(); }

 private:
  ProgressSink& inner_;
  uint64_t totalWeight_;
  uint64_t doneWeight_ = 0;
  uint64_t fileWeight_ = 0;
  std::string prefix_;
  std::chrono::steady_clock::time_point begin_;
};

// "1 min 20 s", "45 s".
std::string DurationText(double seconds);

}  // namespace modhost
