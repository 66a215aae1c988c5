// The host's side of every service of the table, one function per service, defined by area in
// the files beside this one.
#pragma once

#include "abi/services.h"

namespace hostkit::services {

#define HOSTKIT_DECLARE_SERVICE(index, name, result, args, resultWidth, arguments) result name args;
ABI_SERVICES(HOSTKIT_DECLARE_SERVICE)
#undef HOSTKIT_DECLARE_SERVICE

// What an index that the host does not offer reaches: records the breach and answers 0.
intptr_t Trap(int index);

}  // namespace hostkit::services
