// Busy and abort: the busy bracket and cursor feed the progress callback; the abort poll reads
// the abort flag and the test knob.
#include "services/service_call.h"
#include "services/services.h"

namespace hostkit::services {

namespace {

void Tell(const ServiceCall& call, BusyEvent event, int32_t value) {
  if (call.host().knobs().progress) call.host().knobs().progress(event, value);
}

}  // namespace

void HostBeginBusy() {
  ServiceCall call(kHostBeginBusy);
  if (!call) return;
  call.checks().beganBusy();
  Tell(call, BusyEvent::Begin, 0);
}

void HostEndBusy() {
  ServiceCall call(kHostEndBusy);
  if (!call) return;
  call.checks().endedBusy();
  Tell(call, BusyEvent::End, 0);
}

void HostShowBusyCursor(int32_t kind) {
  ServiceCall call(kHostShowBusyCursor);
  if (!call) return;
  int16_t value = call.narrow("kind", kind);
  call.checks().busyCursor("HostShowBusyCursor");
  Tell(call, BusyEvent::ShowCursor, value);
}

void HostSpinBusyCursor(int32_t step) {
  ServiceCall call(kHostSpinBusyCursor);
  if (!call) return;
  int16_t value = call.narrow("step", step);
  call.checks().busyCursor("HostSpinBusyCursor");
  Tell(call, BusyEvent::SpinCursor, value);
}

int32_t HostUserAborted() {
  ServiceCall call(kHostUserAborted);
  if (!call) return 0;
  const bool knob = CountDown(call.host().knobs().abortAtPoll);
  return knob || call.host().abortFlag().load() ? 1 : 0;
}

}  // namespace hostkit::services
