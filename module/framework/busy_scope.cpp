/*
 * Ties the host's begin and end calls to an object's lifetime; the destructor may throw because
 * HostEndBusy is itself a service.
 */
#include "framework/busy_scope.h"

#include "framework/host_services.h"

namespace {
constexpr int32_t kBusyThreshold = 100;
constexpr int16_t kBusyCursorKind = 4;
}  // namespace

BusyScope::BusyScope(int32_t outputs) : busy_(outputs > kBusyThreshold) {
  HostBeginBusy();
  if (busy_) HostShowBusyCursor(kBusyCursorKind);
}

BusyScope::~BusyScope() noexcept(false) {
  if (!watch_.Unwinding()) HostEndBusy();
}
