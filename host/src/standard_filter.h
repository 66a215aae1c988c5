// The host's standard modal filter: Return and Enter stand for item 1, Escape for item 2;
// every other event is left to the dialog machinery.
#pragma once

#include "abi/types.h"

namespace hostkit {

uint8_t StandardFilter(DialogRef dialog, EventRecord* event, int16_t* itemHit);

}  // namespace hostkit
