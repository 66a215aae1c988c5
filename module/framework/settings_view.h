// The fields that both functions' settings records share, reached through one view so that
// the code working on them is written once.
#pragma once

#include <cstdint>

#include "abi/types.h"

struct SettingsView {
  Handle& stringList;
  int16_t& ownChannel;
  int16_t& sourceChannel;
  int16_t& windowChoice;
  uint8_t& blockMode;
  uint8_t& useComputed;
  double& windowSeconds;
  double& customSeconds;
  Str255*& dialogLabel;
  double& dialogSeconds;
  uint8_t& samplingDisabled;
  Handle& ringBuffer;
  int16_t& ringPosition;
  int16_t& ringFilled;
  float& currentOutput;
  int32_t& windowSamples;
};

template <class Record>
SettingsView ViewOf(Record& r) {
  return {r.stringList,   r.ownChannel,    r.sourceChannel,    r.windowChoice,
          r.blockMode,    r.useComputed,   r.windowSeconds,    r.customSeconds,
          r.dialogLabel,  r.dialogSeconds, r.samplingDisabled, r.ringBuffer,
          r.ringPosition, r.ringFilled,    r.currentOutput,    r.windowSamples};
}
