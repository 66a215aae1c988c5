// Setting messages: checked and queued with the host's code, delivered by the host as
// selector 10 with the local code once the entry call has returned.
#include "services/service_call.h"
#include "services/services.h"

namespace hostkit::services {

namespace {

// Shared end of the three services. The checks run from code to channel, and a message is queued
// only when both pass.
void Queue(const ServiceCall& call, int32_t code, int32_t channel, const SettingValue& value) {
  uint16_t hostCode = call.narrow("code", code);
  // The router maps the host's code back to the extension and the local code it was handed out
  // for.
  std::optional<SettingRouter::Local> local = call.host().settingRouter().local(hostCode);
  if (!local) {
    call.breach(BreachKind::UnknownSettingCode, "was given code " + std::to_string(hostCode) +
                                                    ", which HostSettingCode never handed out.");
    return;
  }
  const auto& shown = call.document().shown(channel);
  std::optional<Function> function = call.host().functionOf(local->extensionRef);
  // The channel must show the very function whose extension owns the code. The tests go in this
  // order so that neither optional is read while empty.
  if (!function || !shown || shown->function != *function) {
    call.breach(BreachKind::SettingChannelMismatch,
                "was given channel " + std::to_string(channel) + ", which does not show the " +
                    (function ? FunctionLabel(*function) : "unknown") +
                    " function that the code belongs to.");
    return;
  }
  // The message carries the local code, since the host's code has meaning only on this side.
  call.host().settingRouter().queue({static_cast<int16_t>(channel), local->code, value});
}

}  // namespace

void HostApplySettingShort(int32_t code, int32_t channel, int32_t value) {
  ServiceCall call(kHostApplySettingShort);
  if (!call) return;
  // The cast gives the value its 16-bit type again, as narrow answers 32 bits and SettingValue is
  // built from the type it is given.
  Queue(call, code, channel, int16_t(call.narrow("value", value)));
}

void HostApplySettingBool(int32_t code, int32_t channel, int32_t value) {
  ServiceCall call(kHostApplySettingBool);
  if (!call) return;
  // The comparison makes a real bool, so the setting is not stored as a number.
  Queue(call, code, channel, call.narrow("value", value) != 0);
}

void HostApplySettingDouble(int32_t code, int32_t channel, double value) {
  ServiceCall call(kHostApplySettingDouble);
  if (!call) return;
  // A double has no narrower width to check, so it is queued as it came.
  Queue(call, code, channel, value);
}

}  // namespace hostkit::services
