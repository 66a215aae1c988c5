// The local setting-change codes; the host's codes come from HostSettingCode.
#pragma once

#include <cstdint>

enum SettingCode : uint16_t {
  kSetSource = 8193,
  kSetUseComputed = 8194,
  kSetWindowChoice = 8195,
  kSetCustomSeconds = 8196,
  kSetBlockMode = 8197,
  kSetOutputKind = 8198,   // Noise only
  kSetNoiseOption = 8199,  // Noise only
};
