/*
 * Turns stop signals into a request that working code polls. The handler passes the first signal
 * to RequestAbort, which sets the process-wide flag and the registered host flag; StopIfAborted
 * later turns that into an exception. The state is held in lock-free atomics, because the handler
 * can interrupt code that is in the middle of using it.
 */
#include "engine/abort_request.h"

#include <unistd.h>

#include <csignal>

#include "cli_error.h"

namespace modhost {

namespace {

std::atomic<bool> gRequested{false};
std::atomic<int> gSignal{0};
std::atomic<std::atomic<bool>*> gTarget{nullptr};

// The paths a second signal unlinks; an empty slot holds null.
constexpr size_t kKeptPaths = 256;
std::atomic<const char*> gKept[kKeptPaths];

static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler stores atomics");
static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<std::atomic<bool>*>::is_always_lock_free);
static_assert(std::atomic<const char*>::is_always_lock_free);

extern "C" void OnStopSignal(int signal) {
  if (gRequested.load()) {
    // Only async-signal-safe calls from here on.
    for (std::atomic<const char*>& slot : gKept) {
      if (const char* path = slot.load()) unlink(path);
    }
    _exit(128 + signal);
  }
  RequestAbort(signal);
}

}  // namespace

void InstallAbortHandlers() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  // The three signals are blocked while the handler runs, so a second one waits until the first
  // has been recorded.
  for (int signal : {SIGINT, SIGHUP, SIGTERM}) sigaddset(&action.sa_mask, signal);
  for (int signal : {SIGINT, SIGHUP, SIGTERM}) sigaction(signal, &action, nullptr);
}

void RequestAbort(int signal) {
  int none = 0;
  // The exchange succeeds only while gSignal is 0, so a later request does not change what
  // AbortExitStatus answers.
  if (signal != 0) gSignal.compare_exchange_strong(none, signal);
  gRequested.store(true);
  if (std::atomic<bool>* target = gTarget.load()) target->store(true);
}

bool AbortRequested() {
  return gRequested.load(std::memory_order_relaxed);
}

int AbortExitStatus() {
  const int signal = gSignal.load();
  return 128 + (signal != 0 ? signal : SIGINT);
}

void ClearAbortRequest() {
  gRequested.store(false);
  gSignal.store(0);
}

void StopIfAborted() {
  if (AbortRequested()) throw Aborted();
}

void SetAbortTarget(std::atomic<bool>* hostFlag) {
  gTarget.store(hostFlag);
  // The target is stored before the request is read, so a signal between the two finds the target
  // and an earlier one is seen here.
  if (hostFlag != nullptr && gRequested.load()) hostFlag->store(true);
}

bool KeepForRemovalOnSignal(const char* path) {
  for (std::atomic<const char*>& slot : gKept) {
    const char* empty = nullptr;
    if (slot.compare_exchange_strong(empty, path)) return true;
  }
  return false;
}

void ForgetForRemovalOnSignal(const char* path) {
  for (std::atomic<const char*>& slot : gKept) {
    // The match is by pointer, not by text.
    const char* kept = path;
    if (slot.compare_exchange_strong(kept, nullptr)) return;
  }
}

}  // namespace modhost
