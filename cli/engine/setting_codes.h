// The module's local setting codes. The host routes each setting message with one of these
// codes back to the function as selector 10; modhost sends them as the settings dialog would.
#pragma once

#include <cstdint>

namespace modhost {

constexpr uint16_t kSettingSource = 8193;         // signed 16: the source channel
constexpr uint16_t kSettingUseComputed = 8194;    // flag: read the source's computed data
constexpr uint16_t kSettingWindowChoice = 8195;   // signed 16: window menu choice 1..9
constexpr uint16_t kSettingCustomSeconds = 8196;  // double: the window of choices 8 and 9
constexpr uint16_t kSettingBlockMode = 8197;      // flag: block-wise windows, else moving
constexpr uint16_t kSettingOutputKind = 8198;     // signed 16, Noise only: 0 deviation, 1 power

// The window menu choice whose length is the custom seconds.
constexpr int16_t kWindowChoiceCustom = 9;

}  // namespace modhost
