// A tiny module for the loading tests: Main1 (and Main2 unless left out) answer selector 1
// with the reference number of the resource file that is current during the call.
#include <cstdint>

#include "abi/entry.h"
#include "toolbox/resources.h"

extern "C" __attribute__((visibility("default"))) intptr_t Main1(int32_t, SelectorParams*,
                                                                 const HostServiceTable*) {
  return CurResFile();
}

#ifndef WITHOUT_MAIN2
extern "C" __attribute__((visibility("default"))) intptr_t Main2(int32_t, SelectorParams*,
                                                                 const HostServiceTable*) {
  return CurResFile();
}
#endif
