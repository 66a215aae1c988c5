// The resources of the module's resource file that both sides name: the string lists and the
// dialogs of each function.
#pragma once

#include <cstdint>

// Item 1 is the message reported for an exception that escapes an operation.
constexpr int16_t kErrorStringList = 2015;

constexpr int16_t kNoiseStringList = 3800;
constexpr int16_t kNoiseSettingsDialog = 3802;
constexpr int16_t kNoiseWindowDialog = 3803;

constexpr int16_t kRMSStringList = 3900;
constexpr int16_t kRMSSettingsDialog = 3910;
constexpr int16_t kRMSWindowDialog = 3911;
