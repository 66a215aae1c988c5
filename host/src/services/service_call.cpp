/*
 * Reports what goes wrong in a service call, either as a recorded breach, after which the service
 * can go on, or as an exception that ends it.
 */
#include "services/service_call.h"

#include <cstdio>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

#include "hostkit/error.h"
#include "toolbox/text.h"

namespace hostkit::services {

void ServiceCall::throwInjected() const {
  host_->injectThrow(name());
  throw HostError(std::string("the injected failure of ") + name());
}

// host_ is null here, so breach(), which goes through it, cannot be used; a living host takes the
// record instead, or stderr when there is none.
void ServiceCall::calledOutside() const {
  std::string sentence = std::string(name()) + " was called outside an entry call.";
  if (Host* living = Host::living()) {
    living->breach({BreachKind::ServiceOutsideCall, sentence});
  } else {
    std::fprintf(stderr, "%s\n", sentence.c_str());
  }
}

void ServiceCall::breach(BreachKind kind, const std::string& rest) const {
  checks().breach(kind, std::string(name()) + " " + rest);
}

// Only records the breach: narrow still returns the cast value, so 40000 for a signed 16-bit
// argument goes on as -25536.
void ServiceCall::outOfRange(std::string_view argument, int32_t value, const char* range) const {
  breach(BreachKind::ArgumentOutOfRange, "got " + std::string(argument) + " = " +
                                             std::to_string(value) + ", outside the " + range +
                                             " range.");
}

void ServiceCall::notListed(std::string_view argument) const {
  throw std::logic_error(std::string(name()) + " has no narrowed argument " +
                         std::string(argument) + " in the service list");
}

void SetStr255(Str255* out, const std::string& macRoman) {
  *out = MakeStr255(macRoman);
}

}  // namespace hostkit::services
