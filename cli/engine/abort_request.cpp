#include "engine/abort_request.h"

#include <csignal>

#include "cli_error.h"

namespace modhost {

namespace {

std::atomic<bool> gRequested{false};
std::atomic<std::atomic<bool>*> gTarget{nullptr};

static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler stores atomics");
static_assert(std::atomic<std::atomic<bool>*>::is_always_lock_free);

extern "C" void OnStopSignal(int) {
  RequestAbort();
}

}  // namespace

void InstallAbortHandlers() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND;  // a second signal ends the program
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

void RequestAbort() {
  gRequested.store(true);
  if (std::atomic<bool>* target = gTarget.load()) target->store(true);
}

bool AbortRequested() {
  return gRequested.load();
}

void ClearAbortRequest() {
  gRequested.store(false);
}

void StopIfAborted() {
  if (AbortRequested()) throw Aborted();
}

void SetAbortTarget(std::atomic<bool>* hostFlag) {
  gTarget.store(hostFlag);
  if (hostFlag != nullptr && gRequested.load()) hostFlag->store(true);
}

}  // namespace modhost
