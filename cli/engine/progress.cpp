#include "engine/progress.h"

#include <unistd.h>

#include <cstdio>

namespace modhost {

TerminalProgress::TerminalProgress() : terminal_(isatty(STDERR_FILENO) == 1) {}

void TerminalProgress::advance(const std::string& task, size_t done, size_t total) {
  task_ = task;
  done_ = done;
  total_ = total;
  show(done == total);
}

void TerminalProgress::busy(hostkit::BusyEvent event, int32_t) {
  if (event == hostkit::BusyEvent::SpinCursor) ++spin_;
  show(false);
}

void TerminalProgress::finish() {
  if (!terminal_ || !shown_) return;
  std::fputs("\r\033[K", stderr);
  std::fflush(stderr);
  shown_ = false;
}

void TerminalProgress::show(bool now) {
  if (!terminal_ || total_ == 0) return;
  // A tenth of a second between updates keeps the terminal from slowing the work.
  const auto time = std::chrono::steady_clock::now();
  if (!now && time - lastShown_ < std::chrono::milliseconds(100)) return;
  lastShown_ = time;
  static const char kSpinner[] = "|/-\\";
  std::fprintf(stderr, "\r\033[K%s: %zu of %zu (%zu%%) %c", task_.c_str(), done_, total_,
               done_ * 100 / total_, kSpinner[spin_ % 4]);
  std::fflush(stderr);
  shown_ = true;
}

}  // namespace modhost
