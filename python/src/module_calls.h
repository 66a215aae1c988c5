// How every call of the package reaches the engine: with the GIL released, one at a time (the
// module keeps process-wide state, so one module instance serves the whole process), and
// stoppable by Ctrl-C through the host's abort flag.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

#include <pybind11/pybind11.h>

namespace rmsnoise_python {

// A recording file that could not be read or written; what() names the file and the problem.
class RecordingFileError : public std::runtime_error {
 public:
  RecordingFileError(std::string path, const std::string& message)
      : std::runtime_error(message), path_(std::move(path)) {}
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Remembers which thread is Python's main thread, the one that receives Ctrl-C. Called once,
// with the GIL held, when the extension is imported.
void NoteMainThread();

namespace detail {
// While it lives on the main thread, SIGINT requests a stop (modhost::RequestAbort) instead of
// reaching Python's handler; any earlier request is forgotten. Elsewhere it does nothing.
class InterruptScope {
 public:
  explicit InterruptScope(bool mainThread);
  ~InterruptScope();
  InterruptScope(const InterruptScope&) = delete;
  InterruptScope& operator=(const InterruptScope&) = delete;

 private:
  bool installed_ = false;
};
// Locks the one module instance for the life of the object.
class ModuleLock {
 public:
  ModuleLock();
  ~ModuleLock();
  ModuleLock(const ModuleLock&) = delete;
  ModuleLock& operator=(const ModuleLock&) = delete;
};
bool OnMainThread();
// Throws modhost::Aborted when a stop was requested.
void StopIfRequested();
}  // namespace detail

// Runs work with the GIL released, holding the module lock (the stop request is process-wide
// too), and with Ctrl-C turned into a stop request. A stop that came in raises modhost::Aborted
// afterwards, also when the work itself ended first.
template <class Work>
auto WithoutGil(Work&& work) {
  const bool mainThread = detail::OnMainThread();
  pybind11::gil_scoped_release release;
  detail::ModuleLock lock;
  detail::InterruptScope interrupts(mainThread);
  auto result = work();
  detail::StopIfRequested();
  return result;
}

}  // namespace rmsnoise_python
