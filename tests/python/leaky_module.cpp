// A module that breaks its side of the contract: beside the settings it makes for a channel it
// makes a second handle that it never disposes of. Every other call answers 0.
#include <cstdint>

#include "abi/entry.h"
#include "abi/selectors.h"
#include "abi/services.h"

namespace {

intptr_t Entry(int32_t selector, SelectorParams*, const HostServiceTable* table) {
  if (selector != kSelNewSettings) return 0;
  auto newHandle = reinterpret_cast<HostNewHandleFn>(table->entries[kHostNewHandle]);
  newHandle(16);
  return reinterpret_cast<intptr_t>(newHandle(16));
}

}  // namespace

extern "C" __attribute__((visibility("default"))) intptr_t Main1(int32_t selector,
                                                                 SelectorParams* params,
                                                                 const HostServiceTable* table) {
  return Entry(selector, params, table);
}

extern "C" __attribute__((visibility("default"))) intptr_t Main2(int32_t selector,
                                                                 SelectorParams* params,
                                                                 const HostServiceTable* table) {
  return Entry(selector, params, table);
}
