// Memory services: the module's handles, made and disposed of through the toolbox and
// tracked by the contract checks.
#include "toolbox/memory.h"
#include "services/service_call.h"
#include "services/services.h"

namespace hostkit::services {

Handle HostNewHandle(int32_t size) {
  ServiceCall call(kHostNewHandle);
  if (!call) return nullptr;
  // A negative size gives null before the knob is counted, so it does not use up an injected
  // failure. A size of 0 goes on to the toolbox.
  if (size < 0) return nullptr;
  if (CountDown(call.host().knobs().failAllocationAt)) return nullptr;
  Handle handle = NewHandle(size);
  // Only a handle that was really made is tracked, with the size asked for.
  if (handle != nullptr) call.checks().madeHandle(handle, size);
  return handle;
}

void HostLockHandle(Handle handle) {
  ServiceCall call(kHostLockHandle);
  if (!call) return;
  // The toolbox is not called with a handle that has already been disposed of or was never one.
  if (!IsLiveHandle(handle)) {
    call.breach(BreachKind::HandleNotLive, "was given a handle that is not live.");
    return;
  }
  HLock(handle);
  call.checks().locked(handle);
}

void HostUnlockHandle(Handle handle) {
  ServiceCall call(kHostUnlockHandle);
  if (!call) return;
  if (!IsLiveHandle(handle)) {
    call.breach(BreachKind::HandleNotLive, "was given a handle that is not live.");
    return;
  }
  // The checks are asked before the toolbox acts, and when they answer false the handle keeps its
  // lock.
  if (call.checks().unlocking(handle)) HUnlock(handle);
}

void HostAdoptHandle(Handle handle) {
  ServiceCall call(kHostAdoptHandle);
  if (!call) return;
  if (!IsLiveHandle(handle)) {
    call.breach(BreachKind::HandleNotLive, "was given a handle that is not live.");
    return;
  }
  // The checks hear of the change of owner before the host takes the handle over.
  call.checks().adopting(handle);
  call.host().adopt(handle);
}

void HostDisposeHandle(Handle handle) {
  ServiceCall call(kHostDisposeHandle);
  if (!call) return;
  // The checks decide whether the handle reaches the toolbox; on false nothing is disposed of.
  if (call.checks().disposing(handle)) DisposeHandle(handle);
}

}  // namespace hostkit::services
