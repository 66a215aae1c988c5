// The local setting-change codes and how each value travels. The settings dialog sends them
// through the host (HostApplySettingShort, HostApplySettingBool, HostApplySettingDouble); the
// host routes each back to the function as an ApplySetting call with a SettingMessage.
#pragma once

#include <cstddef>
#include <cstdint>

enum SettingCode : uint16_t {
  kSetSource = 8193,         // the source channel, from 1
  kSetUseComputed = 8194,    // read the source's computed data, else its raw data
  kSetWindowChoice = 8195,   // the window menu choice (window_choices.h)
  kSetCustomSeconds = 8196,  // the window length of the custom choices, in seconds
  kSetBlockMode = 8197,      // block-wise windows, else moving
  kSetOutputKind = 8198,     // Noise only: 0 standard deviation, 1 power
  kSetNoiseOption = 8199,    // Noise only: kept in the record, 0 to 9
};

constexpr SettingCode kFirstSettingCode = kSetSource;
constexpr SettingCode kLastSettingCode = kSetNoiseOption;

// The type of a setting's value, which picks the service that sends it and the member of
// SettingMessage::value that carries it.
enum class SettingValueType : uint8_t {
  kShort,   // signed 16-bit
  kFlag,    // one byte, nonzero meaning true
  kDouble,  // 8-byte double
};

constexpr SettingValueType SettingValueTypeOf(SettingCode code) {
  switch (code) {
    case kSetUseComputed:
    case kSetBlockMode:
      return SettingValueType::kFlag;
    case kSetCustomSeconds:
      return SettingValueType::kDouble;
    case kSetSource:
    case kSetWindowChoice:
    case kSetOutputKind:
    case kSetNoiseOption:
      break;
  }
  return SettingValueType::kShort;
}

// Width in bytes of a value of the type.
constexpr size_t SettingValueWidth(SettingValueType type) {
  switch (type) {
    case SettingValueType::kFlag:
      return 1;
    case SettingValueType::kDouble:
      return 8;
    case SettingValueType::kShort:
      break;
  }
  return 2;
}
