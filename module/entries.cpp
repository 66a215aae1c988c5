// The module's two exported entries, each serving its function's one extension object.
#include "abi/entry.h"
#include "framework/dispatch.h"
#include "noise/noise_extension.h"
#include "rms/rms_extension.h"

namespace {
// Takes the low 16 bits of the word as a signed selector: 0x00010006 gives 6, whatever the upper
// half holds, and 0x0000FFFF gives -1, which lies outside the handled selectors and is therefore
// answered with 0.
int16_t SelectorOf(int32_t word) {
  return int16_t(uint16_t(word & 0xFFFF));
}
}  // namespace

extern "C" {

__attribute__((visibility("default"))) intptr_t Main1(int32_t selector, SelectorParams* params,
                                                      const HostServiceTable* table) {
  return ExtensionDispatch(gRMSExtension, SelectorOf(selector), params, table);
}

__attribute__((visibility("default"))) intptr_t Main2(int32_t selector, SelectorParams* params,
                                                      const HostServiceTable* table) {
  return ExtensionDispatch(gNoiseExtension, SelectorOf(selector), params, table);
}
}
