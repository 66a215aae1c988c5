/*
 * Fetches resources as handles independent of the resource file, and releases handles through the
 * host.
 */
#include "util/resources.h"

#include "framework/host_services.h"
#include "toolbox/resources.h"
#include "util/pstring.h"

Handle LoadResourceHandle(OSType type, int16_t resourceID) {
  Handle resource = Get1Resource(type, resourceID);
  if (resource == nullptr) {
    static constexpr Str255 kCouldNotFind = PascalString("Could not find ");
    static constexpr Str255 kWithID = PascalString(" resource with ID=");
    const Str255 typeText = Str255FromOSType(type);
    const Str255 idText = Str255FromNumber(resourceID);
    Str255 message;
    Str255Concat(message, &kCouldNotFind, &typeText, &kWithID, &idText);
    HostReportError(message);
    return nullptr;
  }
  // Detaching comes before the host adopts the handle: until then the Resource Manager owns it and
  // would release it with the file.
  DetachResource(resource);
  HostAdoptHandle(resource);
  return resource;
}

Handle LoadStringList(int16_t resourceID) {
  return LoadResourceHandle(kStringListType, resourceID);
}

void DisposeHandleAndClear(Handle& variable) {
  if (variable != nullptr) HostDisposeHandle(variable);
  // Emptying the variable makes a repeated call do nothing.
  variable = nullptr;
}
