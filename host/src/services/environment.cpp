// Environment: numbered values, flags, and the module's resource bracket.
#include "abi/host_values.h"
#include "services/service_call.h"
#include "services/services.h"

namespace hostkit::services {

// One integer result carries either a count or a filter's address, depending on the number asked
// for, which is why it is as wide as a pointer.
intptr_t HostGetValue(int32_t number) {
  ServiceCall call(kHostGetValue);
  if (!call) return 0;
  int16_t which = call.narrow("number", number);
  if (which == kValueChannelCount) return call.document().channelCount();
  // The custom window-length dialog needs nothing beyond the standard filter.
  if (which == kValueStandardFilter || which == kValueWindowDialogFilter) {
    // Two numbers share this answer; the module has to turn the integer back into a filter before
    // using it.
    return reinterpret_cast<intptr_t>(call.host().dialogs().standardFilter());
  }
  call.breach(BreachKind::ValueNotOffered,
              "was asked for value " + std::to_string(which) + ", which the host does not offer.");
  return 0;
}

int32_t HostQueryFlag(int32_t flag) {
  ServiceCall call(kHostQueryFlag);
  if (!call) return 0;
  int16_t which = call.narrow("flag", flag);
  // Any other flag answers 0 without a breach, unlike a value the host does not offer.
  return which == kSkipSamplingFlag && call.host().knobs().samplingFlag ? 1 : 0;
}

void HostBeginExtensionResources(int32_t extensionRef) {
  ServiceCall call(kHostBeginExtensionResources);
  if (!call) return;
  // The host gets the narrowed reference, here and at the end of the bracket, so both ends name
  // the extension alike.
  call.host().beginExtensionResources(call.narrow("extensionRef", extensionRef));
}

void HostEndExtensionResources(int32_t extensionRef) {
  ServiceCall call(kHostEndExtensionResources);
  if (!call) return;
  call.host().endExtensionResources(call.narrow("extensionRef", extensionRef));
}

}  // namespace hostkit::services
