#include "framework/extension_base.h"

#include "framework/host_services.h"
#include "toolbox/dialogs.h"
#include "toolbox/resources.h"

bool TessaryExtensionBase::ReservedQuery() {
  return false;
}
bool TessaryExtensionBase::OnSelector2() {
  return true;
}
void TessaryExtensionBase::OnSelector4() {}
int32_t TessaryExtensionBase::OnSelector5() {
  return 0;
}
void TessaryExtensionBase::OnSelector3() {}

void TessaryExtensionBase::BeginResources() const {
  HostBeginExtensionResources(extensionRef_);
}
void TessaryExtensionBase::EndResources() const {
  HostEndExtensionResources(extensionRef_);
}

DialogRef TessaryExtensionBase::LoadExtensionDialog(int16_t dialogID) const {
  const DialogRef dialog = HostLoadDialog(dialogID);
  // A dialog that could not be loaded has no window to register.
  if (dialog != nullptr) RegisterExtensionDialog(dialog, dialogID, 0);
  return dialog;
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
