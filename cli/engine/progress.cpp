/*
 * Draws progress on one terminal line and, for a batch, adds the recording's name and an estimate
 * of the time left. BatchProgress rewrites the task text and passes it to the sink it wraps;
 * TerminalProgress stores the latest counts, so that a busy call can redraw the line between
 * steps.
 */
#include "engine/progress.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace modhost {

TerminalProgress::TerminalProgress() : terminal_(isatty(STDERR_FILENO) == 1) {}

void TerminalProgress::advance(const std::string& task, size_t done, size_t total) {
  task_ = task;
  done_ = done;
  total_ = total;
  // The last step is drawn even within the tenth of a second, so the line does not stop short of
  // 100%.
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
  // A total of 0 would make the percentage below divide by zero.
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

BatchProgress::BatchProgress(ProgressSink& inner, uint64_t totalWeight)
    : inner_(inner),
      totalWeight_(std::max<uint64_t>(1, totalWeight)),
      begin_(std::chrono::steady_clock::now()) {}

void BatchProgress::beginFile(size_t number, size_t count, const std::string& name,
                              uint64_t weight) {
  // A recording's weight counts as done only when the next one begins; the first call adds 0.
  doneWeight_ += fileWeight_;
  fileWeight_ = weight;
  prefix_ =
      "recording " + std::to_string(number) + " of " + std::to_string(count) + " (" + name + ")";
}

void BatchProgress::advance(const std::string& task, size_t done, size_t total) {
  const double part = total == 0 ? 0 : double(done) / double(total);
  const double whole = (double(doneWeight_) + part * double(fileWeight_)) / double(totalWeight_);
  const double elapsed =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - begin_).count();
  std::string left;
  // Very early estimates would swing widely. With a quarter done after 30 s, 30 * 0.75 / 0.25
  // gives 90 s.
  if (whole > 0.01)
    left = ", about " + DurationText(elapsed * (1 - whole) / whole) + " left in all";
  inner_.advance(prefix_ + left + ": " + task, done, total);
}

std::string DurationText(double seconds) {
  // Rounding comes first, so 59.6 reads "1 min 0 s" and not "60 s".
  const long whole = long(seconds + 0.5);
  if (whole < 60) return std::to_string(whole) + " s";
  if (whole < 3600) return std::to_string(whole / 60) + " min " + std::to_string(whole % 60) + " s";
  return std::to_string(whole / 3600) + " h " + std::to_string(whole % 3600 / 60) + " min";
}

}  // namespace modhost
