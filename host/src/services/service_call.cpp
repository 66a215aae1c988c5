/*
 * Sets up each service call and turns bad arguments into breaches that name the service. The
 * constructor looks up the active host, and the services must test the object before using it,
 * because the accessors dereference that host. Narrowing then looks up each argument in the
 * service list by its name. An argument out of range is reported and the call carries on with the
 * cut value.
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

ServiceCall::ServiceCall(int index)
    : index_(index), host_(Host::active()), name_(ServiceName(index)) {
  if (host_ != nullptr) {
    // Only calls inside an entry call count towards the knob. The host is told before the throw,
    // and since the throw leaves the constructor, the service's body does not run.
    if (CountDown(host_->knobs().throwAtCall)) {
      host_->injectThrow(name_);
      throw HostError(std::string("the injected failure of ") + name_);
    }
    return;
  }
  std::string sentence = std::string(name_) + " was called outside an entry call.";
  // No host is active, so checks() cannot be used; the breach goes to a living host directly, or
  // to stderr when there is none.
  if (Host* living = Host::living()) {
    living->breach({BreachKind::ServiceOutsideCall, sentence});
  } else {
    std::fprintf(stderr, "%s\n", sentence.c_str());
  }
}

void ServiceCall::breach(BreachKind kind, const std::string& rest) const {
  checks().breach(kind, std::string(name_) + " " + rest);
}

void ServiceCall::outOfRange(std::string_view argument, int32_t value, const char* range) const {
  breach(BreachKind::ArgumentOutOfRange, "got " + std::string(argument) + " = " +
                                             std::to_string(value) + ", outside the " + range +
                                             " range.");
}

int32_t ServiceCall::narrow(std::string_view argument, int32_t value) const {
  for (const ServiceArgument& listed : ServiceArgumentsOf(index_)) {
    if (listed.name != argument) continue;
    switch (listed.width) {
      case Width::kS16:
        if (value < std::numeric_limits<int16_t>::min() ||
            value > std::numeric_limits<int16_t>::max()) {
          outOfRange(argument, value, "signed 16-bit");
        }
        // After the report the low 16 bits are kept: 70000 becomes 4464.
        return static_cast<int16_t>(value);
      case Width::kU16:
        if (value < 0 || value > std::numeric_limits<uint16_t>::max()) {
          outOfRange(argument, value, "unsigned 16-bit");
        }
        return static_cast<uint16_t>(value);
      case Width::kByte:
        if (value < 0 || value > std::numeric_limits<uint8_t>::max()) {
          outOfRange(argument, value, "byte");
        }
        return static_cast<uint8_t>(value);
      // These widths need no narrowing, so asking for it ends in the throw below, like an unlisted
      // name.
      case Width::kWhole:
      case Width::kBool:
        break;
    }
  }
  throw std::logic_error(std::string(name_) + " has no narrowed argument " + std::string(argument) +
                         " in the service list");
}

bool CountDown(int& knob) {
  // Set to 3, it goes 2, 1, 0 and answers true at the third call only. The first test stops it
  // going below 0, so it fires once.
  return knob > 0 && --knob == 0;
}

void SetStr255(Str255* out, const std::string& macRoman) {
  *out = MakeStr255(macRoman);
}

}  // namespace hostkit::services
