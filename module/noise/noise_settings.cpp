/*
 * Sets up a new channel's record through the shared NewSettingsRecord, and takes changes to the
 * two settings that are this function's own, clamped to their ranges.
 */
#include "abi/resource_ids.h"
#include "abi/settings.h"
#include "framework/function_settings.h"
#include "framework/new_settings.h"
#include "noise/noise_extension.h"
#include "util/pstring.h"

namespace {
void FillNoiseFields(NoiseSettings& r) {
  r.outputKind = 0;
  r.noiseOption = 0;
  // PrepareSampling disposes of the rings before any is made, so this must start as no handle.
  r.meanRing = nullptr;
}
}  // namespace

LocalDataType** NoiseExtension::NewSettings(int16_t channel, uint8_t* createdFlag) {
  static constexpr Str255 kOutOfMemory = PascalString("Noise: Out of memory.");
  return reinterpret_cast<LocalDataType**>(NewSettingsRecord<NoiseSettings>(
      channel, createdFlag, kNoiseStringList, kOutOfMemory, FillNoiseFields));
}

void NoiseExtension::ApplyOwnSetting(NoiseSettings* r, const SettingMessage& message) {
  // A value out of range lands on the nearest bound: 7 is stored as 1, power.
  if (message.code == kSetOutputKind) {
    r->outputKind = int16_t(ClampInt32(message.value.shortValue, 0, 1));
  } else if (message.code == kSetNoiseOption) {
    r->noiseOption = int16_t(ClampInt32(message.value.shortValue, 0, 9));
  }
}
