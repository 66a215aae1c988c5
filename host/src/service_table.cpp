#include "hostkit/service_table.h"

#include <utility>

#include "services/services.h"

namespace hostkit {

namespace {

// C function pointers carry no context, so each index gets a trap of its own.
template <int Index>
intptr_t TrapAt() {
  return services::Trap(Index);
}

template <size_t... Index>
void FillWithTraps(HostServiceTable& table, std::index_sequence<Index...>) {
  ((table.entries[Index] = reinterpret_cast<ServiceEntry>(&TrapAt<static_cast<int>(Index)>)), ...);
}

}  // namespace

ServiceTable::ServiceTable() {
  FillWithTraps(table_, std::make_index_sequence<kServiceTableSize>());
  // The static_cast makes each service's type match the one the module calls it with.
#define HOSTKIT_TABLE_ENTRY(index, name, result, args) \
  table_.entries[index] = reinterpret_cast<ServiceEntry>(static_cast<name##Fn>(&services::name));
  ABI_SERVICES(HOSTKIT_TABLE_ENTRY)
#undef HOSTKIT_TABLE_ENTRY
}

}  // namespace hostkit
