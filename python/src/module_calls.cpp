/*
 * Serializes engine calls and turns Ctrl-C into a stop request while one runs. The main thread's
 * identity is noted once; the guard objects then hold the lock and swap the SIGINT handler for the
 * length of a call.
 */
#include "module_calls.h"

#include <csignal>
#include <mutex>

#include "engine/abort_request.h"

namespace rmsnoise_python {

namespace {

std::mutex gModule;
unsigned long gMainThread = 0;
// One saved handler is enough, since the module lock lets only one InterruptScope live at a time.
struct sigaction gPythonInterrupt {};

extern "C" void OnInterrupt(int) {
  modhost::RequestAbort();
}

}  // namespace

void NoteMainThread() {
  gMainThread = pybind11::module_::import("threading")
                    .attr("main_thread")()
                    .attr("ident")
                    .cast<unsigned long>();
}

namespace detail {

bool OnMainThread() {
  return PyThread_get_thread_ident() == gMainThread;
}

InterruptScope::InterruptScope(bool mainThread) {
  // WithoutGil already holds the module lock here, so this cannot erase the stop request of
  // another running call.
  modhost::ClearAbortRequest();
  if (!mainThread) return;
  struct sigaction action {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, &gPythonInterrupt);
  installed_ = true;
  // A program that ignores Ctrl-C keeps ignoring it.
  if (gPythonInterrupt.sa_handler == SIG_IGN) {
    sigaction(SIGINT, &gPythonInterrupt, nullptr);
    installed_ = false;
  }
}

InterruptScope::~InterruptScope() {
  if (installed_) sigaction(SIGINT, &gPythonInterrupt, nullptr);
}

ModuleLock::ModuleLock() {
  gModule.lock();
}

ModuleLock::~ModuleLock() {
  gModule.unlock();
}

void StopIfRequested() {
  modhost::StopIfAborted();
}

}  // namespace detail

}  // namespace rmsnoise_python
