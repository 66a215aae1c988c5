#include "hostkit/service_table.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "services/services.h"

namespace hostkit {

namespace {

// C function pointers carry no context, so each index gets a trap of its own.
template <int Index>
intptr_t TrapAt() {
  return services::Trap(Index);
}

// One trap per index, listed in an array (a fold over every index would nest too deep for some
// compilers).
template <size_t... Index>
void FillWithTraps(HostServiceTable& table, std::index_sequence<Index...>) {
  const ServiceEntry traps[] = {
      reinterpret_cast<ServiceEntry>(&TrapAt<static_cast<int>(Index)>)...};
  std::copy(std::begin(traps), std::end(traps), table.entries);
}

}  // namespace

ServiceTable::ServiceTable() {
  FillWithTraps(table_, std::make_index_sequence<kServiceTableSize>());
  // The static_cast makes each service's type match the one the module calls it with.
#define HOSTKIT_TABLE_ENTRY(index, name, result, args, resultWidth, arguments) \
  table_.entries[index] = reinterpret_cast<ServiceEntry>(static_cast<name##Fn>(&services::name));
  ABI_SERVICES(HOSTKIT_TABLE_ENTRY)
#undef HOSTKIT_TABLE_ENTRY
}

}  // namespace hostkit
