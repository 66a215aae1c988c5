// The root of the extension classes: the host's reference number for the extension and the
// operations of virtual slots 0 to 5, which answer selectors 1 to 5.
#pragma once

#include <cstdint>

#include "abi/selectors.h"
#include "abi/services.h"
#include "abi/types.h"

class TessaryExtensionBase {
 public:
  constexpr TessaryExtensionBase() = default;

  // Slots 0 to 4 answer the reserved selectors 2 to 5, whose meaning is the host's: a query
  // gets an answer, a notice none. Slot 0 is reached by no selector.
  virtual bool UnreachedQuery();     // slot 0
  virtual bool ReservedQuery2();     // slot 1, selector 2
  virtual void ReservedNotice4();    // slot 2, selector 4
  virtual int32_t ReservedQuery5();  // slot 3, selector 5
  virtual void ReservedNotice3();    // slot 4, selector 3
  virtual int32_t GetInterfaceCode(int16_t selector, SelectorParams* params,
                                   const HostServiceTable* table) = 0;  // slot 5

  void SetExtensionRef(int16_t reference) { extensionRef_ = reference; }
  int16_t ExtensionRef() const { return extensionRef_; }

  // Bracket in which the host makes the module's own resource file current.
  void BeginResources() const;
  void EndResources() const;

  // A dialog of the module's resource file, loaded by the host and registered under the
  // extension's name; null when the host cannot load it.
  DialogRef LoadExtensionDialog(int16_t dialogID) const;
  void RegisterExtensionDialog(DialogRef dialog, int16_t dialogID, int16_t value) const;

  // The host's code for a local setting code of this extension.
  int16_t SettingCodeFor(int16_t localCode) const;

 protected:
  // The objects live from load to unload and are never destroyed through a base pointer.
  ~TessaryExtensionBase() = default;

 private:
  int16_t extensionRef_ = 0;
};
