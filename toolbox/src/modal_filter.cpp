// Modal filter routine descriptors. Each descriptor is kept after it is disposed of, marked so,
// so that a second dispose or a late invoke is recognised and refused.
#include "registry.h"
#include "toolbox/dialogs.h"

struct OpaqueModalFilter {
  ModalFilterProcPtr proc;
  bool disposed = false;
};

namespace {

ModalFilterCounts& TheCounts() {
  static ModalFilterCounts counts{};
  return counts;
}

}  // namespace

ModalFilterUPP NewModalFilterUPP(ModalFilterProcPtr proc) {
  ++TheCounts().created;
  return RegistryOf<OpaqueModalFilter>().Add(
      std::make_unique<OpaqueModalFilter>(OpaqueModalFilter{proc}));
}

bool InvokeModalFilterUPP(DialogRef dialog, EventRecord* event, int16_t* itemHit,
                          ModalFilterUPP filter) {
  const OpaqueModalFilter* found = RegistryOf<OpaqueModalFilter>().Find(filter);
  if (!found || found->disposed || !found->proc) {
    ++TheCounts().refusedInvocations;
    return false;
  }
  return found->proc(dialog, event, itemHit) != 0;
}

void DisposeModalFilterUPP(ModalFilterUPP filter) {
  OpaqueModalFilter* found = RegistryOf<OpaqueModalFilter>().Find(filter);
  if (!found || found->disposed) {
    ++TheCounts().refusedDisposals;
    return;
  }
  found->disposed = true;
  ++TheCounts().disposed;
}

ModalFilterCounts GetModalFilterCounts() {
  return TheCounts();
}
