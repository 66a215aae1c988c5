#include "framework/extension_base.h"

#include "framework/host_services.h"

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
