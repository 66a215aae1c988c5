// The service table of the latest entry call, and the typed fetch that every service wrapper
// makes from it at the moment of its call.
#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

#include "abi/services.h"
#include "framework/narrowing.h"

// Null until the first entry call; afterwards the table of the latest call. Never cleared.
extern const HostServiceTable* gHostTable;

template <int Index>
typename ServiceType<Index>::type HostService() {
  return reinterpret_cast<typename ServiceType<Index>::type>(gHostTable->entries[Index]);
}

// Calls the service with each argument at its width in the service list, and narrows the
// result to its width there.
template <int Index, typename... Arguments>
auto CallService(Arguments... arguments) {
  using Contract = ServiceContract<Index>;
  static_assert(sizeof...(Arguments) == Contract::kArguments.size());
  return [&]<size_t... I>(std::index_sequence<I...>) {
    const auto service = HostService<Index>();
    if constexpr (std::is_void_v<decltype(service(arguments...))>) {
      service(PassAt<Contract::kArguments[I].width>(arguments)...);
    } else {
      return NarrowAt<Contract::kResult>(
          service(PassAt<Contract::kArguments[I].width>(arguments)...));
    }
  }
  (std::index_sequence_for<Arguments...>{});
}

// Whether a wrapper of type Wrapper returns what a service result of type Result narrows to at
// width W.
template <typename Wrapper, typename Result, Width W>
constexpr bool ReturnsAtWidth = [] {
  using Returned = typename ServiceSignature<Wrapper>::Result;
  if constexpr (std::is_void_v<Result>) {
    return std::is_void_v<Returned>;
  } else {
    return std::is_same_v<Returned, decltype(NarrowAt<W>(std::declval<Result>()))>;
  }
}();
