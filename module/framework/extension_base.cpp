#include "framework/extension_base.h"

#include "framework/host_services.h"
#include "toolbox/dialogs.h"
#include "toolbox/resources.h"

bool TessaryExtensionBase::UnreachedQuery() {
  return false;
}
bool TessaryExtensionBase::ReservedQuery2() {
  return true;
}
void TessaryExtensionBase::ReservedNotice4() {}
int32_t TessaryExtensionBase::ReservedQuery5() {
  return 0;
}
void TessaryExtensionBase::ReservedNotice3() {}

void TessaryExtensionBase::BeginResources() const {
  HostBeginExtensionResources(extensionRef_);
}
void TessaryExtensionBase::EndResources() const {
  HostEndExtensionResources(extensionRef_);
}

namespace {

// A loaded dialog until it is handed to the caller; a service that throws before then leaves
// it to be disposed of here, with a toolbox call.
struct DialogHold {
  ~DialogHold() {
    if (dialog != nullptr) DisposeDialog(dialog);
  }
  DialogRef Release() {
    const DialogRef held = dialog;
    dialog = nullptr;
    return held;
  }
  DialogRef dialog;
};

}  // namespace

DialogRef TessaryExtensionBase::LoadExtensionDialog(int16_t dialogID) const {
  DialogHold hold{HostLoadDialog(dialogID)};
  // A dialog that could not be loaded has no window to register.
  if (hold.dialog != nullptr) RegisterExtensionDialog(hold.dialog, dialogID, 0);
  return hold.Release();
}

void TessaryExtensionBase::RegisterExtensionDialog(DialogRef dialog, int16_t dialogID,
                                                   int16_t value) const {
  constexpr int32_t kRegistrationKind = 8;
  Str255 name;
  HostGetExtensionName(extensionRef_, name);
  HostRegisterDialog(GetDialogWindow(dialog), name, kDialogType, dialogID, value,
                     kRegistrationKind);
}

int16_t TessaryExtensionBase::SettingCodeFor(int16_t localCode) const {
  return HostSettingCode(localCode, extensionRef_);
}
