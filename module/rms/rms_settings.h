// The RMS function's per-channel record, kept by the host in a handle.
#pragma once

#include <cstddef>
#include <cstdint>

#include "abi/types.h"

// Natural alignment: on i386 a double is 4-aligned, which gives the record's byte positions.
struct RMSSettings {
  Handle stringList;  // STR# 3900, null when missing
  int16_t ownChannel;
  int16_t sourceChannel;
  int16_t windowChoice;  // 1..9
  uint8_t blockMode;     // true: one value per window-long block
  uint8_t useComputed;   // read the source's computed data
  double windowSeconds;  // window length in effect
  double customSeconds;  // the user's own window length
  uint8_t recordedOffsetIsZero;
  double recordedOffset;  // source offset in data units, per recorded computation
  Str255* dialogLabel;    // while the settings dialog is open
  double dialogSeconds;   // custom length being edited in the dialogs
  uint8_t samplingDisabled;
  uint8_t samplingOffsetIsZero;
  Handle ringBuffer;  // recent source values during sampling
  int16_t ringPosition;
  int16_t ringFilled;
  float currentOutput;
  int32_t windowSamples;
  double samplingOffset;
  double sumOfSquares;
};

// clang-format off
#define RMS_SETTINGS_OFFSETS(X)                                                                   \
  X(stringList, 0)                                                                                \
  X(ownChannel, 4) X(sourceChannel, 6) X(windowChoice, 8) X(blockMode, 10) X(useComputed, 11)     \
      X(windowSeconds, 12) X(customSeconds, 20) X(recordedOffsetIsZero, 28) X(recordedOffset, 32) \
          X(dialogLabel, 40) X(dialogSeconds, 44) X(samplingDisabled, 52)                         \
              X(samplingOffsetIsZero, 53) X(ringBuffer, 56) X(ringPosition, 60) X(ringFilled, 62) \
                  X(currentOutput, 64) X(windowSamples, 68) X(samplingOffset, 72)                 \
                      X(sumOfSquares, 80)
// clang-format on

constexpr size_t kRMSSettingsSize = 88;

#if defined(__i386__)
#define RMS_ASSERT_OFFSET(field, offset) \
  static_assert(offsetof(RMSSettings, field) == offset, "RMSSettings." #field " at " #offset);
RMS_SETTINGS_OFFSETS(RMS_ASSERT_OFFSET)
#undef RMS_ASSERT_OFFSET
static_assert(sizeof(RMSSettings) == kRMSSettingsSize);
#endif
