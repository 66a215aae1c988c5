// The table of services the host hands the module: every listed service at its index, and a
// trap at every other index that records a breach naming it.
#pragma once

#include "abi/services.h"

namespace hostkit {

class ServiceTable {
 public:
  ServiceTable();
  const HostServiceTable& table() const { return table_; }

 private:
  HostServiceTable table_;
};

}  // namespace hostkit
