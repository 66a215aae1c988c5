// The numbers the module asks the host for with HostGetValue and HostQueryFlag.
#pragma once

#include <cstdint>

// HostGetValue: the document's channel count.
constexpr int16_t kValueChannelCount = 1539;
// HostGetValue: the host's standard modal filter, for the settings dialogs.
constexpr int16_t kValueStandardFilter = 200;
// HostGetValue: the modal filter of the custom window-length dialogs.
constexpr int16_t kValueWindowDialogFilter = 205;

// HostQueryFlag: asked when sampling starts; true makes the function prepare nothing for it.
constexpr int16_t kSkipSamplingFlag = 56;
