// What every service does first: find the host whose entry call is running (a call outside
// an entry call is a breach), fail when fault injection says so, and narrow its small integer
// arguments at their widths in the service list, naming each one that arrives out of range.
#pragma once

#include <cstdint>
#include <string_view>

#include "abi/types.h"
#include "hostkit/host.h"

namespace hostkit::services {

class ServiceCall {
 public:
  explicit ServiceCall(int index);
  explicit operator bool() const { return host_ != nullptr; }
  Host& host() const { return *host_; }
  ContractChecks& checks() const { return host_->checks(); }
  Document& document() const { return host_->document(); }
  // Records a breach that names this service.
  void breach(BreachKind kind, const std::string& rest) const;

  // The argument narrowed to its width in the service list; a value outside that width is a
  // breach that names the argument. Throws std::logic_error when the list gives this service
  // no narrowed argument of that name.
  int32_t narrow(std::string_view argument, int32_t value) const;

 private:
  void outOfRange(std::string_view argument, int32_t value, const char* range) const;

  int index_;
  Host* host_;
  const char* name_;
};

// Counts a knob of fault injection down: answers true at the k-th call after the knob was set
// to k, and leaves a knob of 0 alone.
bool CountDown(int& knob);

// Copies MacRoman bytes into a Str255, cut to 255.
void SetStr255(Str255* out, const std::string& macRoman);

}  // namespace hostkit::services
