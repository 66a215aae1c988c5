// The Noise function's per-channel record, kept by the host in a handle.
#pragma once

#include <cstddef>
#include <cstdint>

#include "abi/types.h"

// Natural alignment: on i386 a double is 4-aligned, which gives the record's byte positions.
struct NoiseSettings {
  Handle stringList;  // STR# 3800, null when missing
  int16_t ownChannel;
  int16_t sourceChannel;
  int16_t outputKind;    // 0 standard deviation, 1 power
  int16_t noiseOption;   // stored 0..9, read by nothing
  int16_t windowChoice;  // 1..9
  uint8_t blockMode;     // true: one value per window-long block
  uint8_t useComputed;   // read the source's computed data
  double windowSeconds;  // window length in effect
  double customSeconds;  // the user's own window length
  double recordedScale;  // factor on every value over recorded data
  Str255* dialogLabel;   // while the settings dialog is open
  double dialogSeconds;  // custom length being edited in the dialogs
  uint8_t samplingDisabled;
  Handle ringBuffer;  // last source samples during sampling
  int16_t ringPosition;
  int16_t ringFilled;
  float currentOutput;
  int32_t windowSamples;
  double sumSqDev;
  double runningSum;
  Handle meanRing;  // moving window: the mean that went with each sample
  double samplingScale;
};

// clang-format off
#define NOISE_SETTINGS_OFFSETS(X)                                                              \
  X(stringList, 0)                                                                             \
  X(ownChannel, 4) X(sourceChannel, 6) X(outputKind, 8) X(noiseOption, 10) X(windowChoice, 12) \
      X(blockMode, 14) X(useComputed, 15) X(windowSeconds, 16) X(customSeconds, 24)            \
          X(recordedScale, 32) X(dialogLabel, 40) X(dialogSeconds, 44) X(samplingDisabled, 52) \
              X(ringBuffer, 56) X(ringPosition, 60) X(ringFilled, 62) X(currentOutput, 64)     \
                  X(windowSamples, 68) X(sumSqDev, 72) X(runningSum, 80) X(meanRing, 88)       \
                      X(samplingScale, 92)
// clang-format on

constexpr size_t kNoiseSettingsSize = 100;

#if defined(__i386__)
#define NOISE_ASSERT_OFFSET(field, offset) \
  static_assert(offsetof(NoiseSettings, field) == offset, "NoiseSettings." #field " at " #offset);
NOISE_SETTINGS_OFFSETS(NOISE_ASSERT_OFFSET)
#undef NOISE_ASSERT_OFFSET
static_assert(sizeof(NoiseSettings) == kNoiseSettingsSize);
#endif
