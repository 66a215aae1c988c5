// The service table of the latest entry call, and the typed fetch that every service wrapper
// makes from it at the moment of its call.
#pragma once

#include "abi/services.h"

// Null until the first entry call; afterwards the table of the latest call. Never cleared.
extern const HostServiceTable* gHostTable;

template <int Index>
typename ServiceType<Index>::type HostService() {
  return reinterpret_cast<typename ServiceType<Index>::type>(gHostTable->entries[Index]);
}
