// The modal filter of the settings dialogs: it pops up the window menu itself and hands
// every other event to the host's standard filter.
#pragma once

#include "abi/types.h"

uint8_t WindowPopupFilter(DialogRef dialog, EventRecord* event, int16_t* itemHit);

bool CallStandardFilter(DialogRef dialog, EventRecord* event, int16_t* itemHit);
