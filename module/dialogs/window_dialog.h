// The small dialog in which the user types a window length of their own.
#pragma once

#include <cstdint>

#include "framework/extension_base.h"
#include "framework/settings_view.h"

// True when the user confirmed; dialogSeconds then holds the new length. False, with
// dialogSeconds unchanged, when cancelled or when the dialog cannot be loaded.
bool RunWindowDialog(const TessaryExtensionBase& extension, int16_t dialogID,
                     const SettingsView& s);
