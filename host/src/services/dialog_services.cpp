// Dialog services. No dialog is ever loaded yet: HostLoadDialog answers null, and every
// service that needs a loaded dialog records that it was called without one.
#include "services/service_call.h"
#include "services/services.h"

namespace hostkit::services {

namespace {

void NoDialog(const ServiceCall& call) {
  call.breach("was called with no dialog loaded.");
}

}  // namespace

DialogRef HostLoadDialog(int32_t resourceID) {
  ServiceCall call(kHostLoadDialog);
  if (call) call.s16("resourceID", resourceID);
  return nullptr;
}

void HostModalDialog(ModalFilterUPP, int16_t*) {
  if (ServiceCall call(kHostModalDialog); call) NoDialog(call);
}

Rect HostGetItemRect(DialogRef, int32_t) {
  if (ServiceCall call(kHostGetItemRect); call) NoDialog(call);
  return Rect{};
}

void HostSetItemText(DialogRef, int32_t, const Str255*) {
  if (ServiceCall call(kHostSetItemText); call) NoDialog(call);
}

Str255 HostGetItemText(DialogRef, int32_t) {
  if (ServiceCall call(kHostGetItemText); call) NoDialog(call);
  return Str255{};
}

void HostEnableItem(DialogRef, int32_t, int32_t) {
  if (ServiceCall call(kHostEnableItem); call) NoDialog(call);
}

void HostSetItemOn(DialogRef, int32_t, int32_t) {
  if (ServiceCall call(kHostSetItemOn); call) NoDialog(call);
}

void HostSetItemValue(DialogRef, int32_t, int32_t) {
  if (ServiceCall call(kHostSetItemValue); call) NoDialog(call);
}

int32_t HostGetItemValue(DialogRef, int32_t) {
  if (ServiceCall call(kHostGetItemValue); call) NoDialog(call);
  return 0;
}

void HostShowItem(DialogRef, int32_t, int32_t) {
  if (ServiceCall call(kHostShowItem); call) NoDialog(call);
}

void HostSetItemDrawProc(DialogRef, int32_t, ItemDrawProc) {
  if (ServiceCall call(kHostSetItemDrawProc); call) NoDialog(call);
}

void HostShowDialog(DialogRef) {
  if (ServiceCall call(kHostShowDialog); call) NoDialog(call);
}

void HostHideDialog(DialogRef) {
  if (ServiceCall call(kHostHideDialog); call) NoDialog(call);
}

int32_t HostAskUser(const Str255*) {
  if (ServiceCall call(kHostAskUser); call) NoDialog(call);
  return 0;
}

MenuRef HostGetItemMenu(DialogRef, int32_t) {
  if (ServiceCall call(kHostGetItemMenu); call) NoDialog(call);
  return nullptr;
}

void HostSetPopupValue(DialogRef, int32_t, int32_t) {
  if (ServiceCall call(kHostSetPopupValue); call) NoDialog(call);
}

double HostGetItemNumber(DialogRef, int32_t, double, double) {
  if (ServiceCall call(kHostGetItemNumber); call) NoDialog(call);
  return 0.0;
}

void HostRegisterDialog(WindowRef, const Str255*, OSType, int32_t, int32_t, int32_t) {
  if (ServiceCall call(kHostRegisterDialog); call) NoDialog(call);
}

void HostDrawText(const Str255*, const Rect*, int32_t) {
  if (ServiceCall call(kHostDrawText); call) NoDialog(call);
}

void HostFillChannelPopup(DialogRef, int32_t, int32_t, int32_t, int32_t) {
  if (ServiceCall call(kHostFillChannelPopup); call) NoDialog(call);
}

}  // namespace hostkit::services
