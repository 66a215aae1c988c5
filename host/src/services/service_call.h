// What every service does first: find the host whose entry call is running (a call outside
// an entry call is a breach), fail when fault injection says so, and narrow its small integer
// arguments at their widths in the service list, naming each one that arrives out of range.
#pragma once

#include <cstdint>
#include <limits>
#include <string_view>

#include "abi/services.h"
#include "abi/types.h"
#include "hostkit/host.h"

namespace hostkit::services {

// Counts a knob of fault injection down: answers true at the k-th call after the knob was set
// to k, and leaves a knob of 0 alone.
inline bool CountDown(int& knob) {
  return knob > 0 && --knob == 0;
}

// The work every service does first is inline: a module polls the abort and busy services
// every 128 samples it computes, so their cost is part of every computation the host times.
// What happens only on a breach or an injected failure is out of line.
class ServiceCall {
 public:
  explicit ServiceCall(int index) : index_(index), host_(Host::active()) {
    if (host_ == nullptr) {
      calledOutside();
    } else if (CountDown(host_->knobs().throwAtCall)) {
      throwInjected();
    }
  }
  explicit operator bool() const { return host_ != nullptr; }
  Host& host() const { return *host_; }
  ContractChecks& checks() const { return host_->checks(); }
  Document& document() const { return host_->document(); }
  // Records a breach that names this service.
  void breach(BreachKind kind, const std::string& rest) const;

  // The argument narrowed to its width in the service list; a value outside that width is a
  // breach that names the argument. Throws std::logic_error when the list gives this service
  // no narrowed argument of that name.
  int32_t narrow(std::string_view argument, int32_t value) const {
    for (const ServiceArgument& listed : ServiceArgumentsOf(index_)) {
      if (listed.name != argument) continue;
      switch (listed.width) {
        case Width::kS16:
          if (value < std::numeric_limits<int16_t>::min() ||
              value > std::numeric_limits<int16_t>::max()) {
            outOfRange(argument, value, "signed 16-bit");
          }
          return static_cast<int16_t>(value);
        case Width::kU16:
          if (value < 0 || value > std::numeric_limits<uint16_t>::max()) {
            outOfRange(argument, value, "unsigned 16-bit");
          }
          return static_cast<uint16_t>(value);
        case Width::kByte:
          if (value < 0 || value > std::numeric_limits<uint8_t>::max())
            outOfRange(argument, value, "byte");
          return static_cast<uint8_t>(value);
        case Width::kWhole:
        case Width::kBool:
          break;
      }
    }
    notListed(argument);
  }

 private:
  [[noreturn]] void throwInjected() const;
  void calledOutside() const;
  void outOfRange(std::string_view argument, int32_t value, const char* range) const;
  [[noreturn]] void notListed(std::string_view argument) const;
  const char* name() const { return ServiceName(index_); }

  int index_;
  Host* host_;
};

// Copies MacRoman bytes into a Str255, cut to 255.
void SetStr255(Str255* out, const std::string& macRoman);

}  // namespace hostkit::services
