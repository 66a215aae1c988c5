// What every service does first: find the host whose entry call is running (a call outside
// an entry call is a breach), fail when fault injection says so, and narrow its small integer
// arguments, naming each one that arrives out of its range.
#pragma once

#include <cstdint>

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
  void breach(const std::string& rest) const;

  int16_t s16(const char* argument, int32_t value) const;
  uint16_t u16(const char* argument, int32_t value) const;
  uint8_t byte(const char* argument, int32_t value) const;

 private:
  void outOfRange(const char* argument, int32_t value, const char* range) const;

  Host* host_;
  const char* name_;
};

// Counts a knob of fault injection down: answers true at the k-th call after the knob was set
// to k, and leaves a knob of 0 alone.
bool CountDown(int& knob);

// Copies MacRoman bytes into a Str255, cut to 255.
void SetStr255(Str255* out, const std::string& macRoman);

}  // namespace hostkit::services
