// The colour of dialog text as the theme gives it.
#pragma once

#include "port_record.h"

// Black for an active window; for an inactive one grey where the port shows shades of grey
// (a colour port of depth 4 or more), black otherwise.
RGBColor DialogTextColor(bool active, const OpaquePort& port);
