// What the dialog services check of the dialog and item they are given.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "services/service_call.h"
#include "toolbox/dialogs.h"

namespace hostkit::services {

// True for a dialog that the host gave out and the module has not disposed of; otherwise the
// breach is recorded.
bool UsableDialog(const ServiceCall& call, DialogRef dialog);

// As UsableDialog, and the item lies within the dialog's items (and is of one of the kinds,
// when they are given); number is the item narrowed to 16 bits.
bool UsableItem(const ServiceCall& call, DialogRef dialog, int32_t item, int16_t& number,
                std::initializer_list<DialogItemKind> kinds = {});

}  // namespace hostkit::services
