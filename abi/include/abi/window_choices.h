// The window menu: choices 1 to 7 are fixed lengths, 8 and 9 the user's own length.
#pragma once

#include <cstdint>

constexpr int16_t kFirstWindowChoice = 1;
constexpr int16_t kLastPresetChoice = 7;
constexpr int16_t kWindowChoiceCustom = 9;

constexpr double kWindowChoiceSeconds[kLastPresetChoice] = {0.02, 0.05, 0.1, 0.2, 0.5, 1.0, 2.0};

// Limits of a custom window length, in seconds.
constexpr double kMinCustomSeconds = 0.00001;
constexpr double kMaxCustomSeconds = 3600.0;

constexpr bool IsPresetChoice(int32_t choice) {
  return choice >= kFirstWindowChoice && choice <= kLastPresetChoice;
}

// The window length of a choice; every choice beyond the presets stands for customSeconds.
constexpr double WindowSecondsFor(int32_t choice, double customSeconds) {
  return IsPresetChoice(choice) ? kWindowChoiceSeconds[choice - 1] : customSeconds;
}
