// The Noise function: the spread of a source channel about its local mean over a time window.
#pragma once

#include "framework/record_function.h"
#include "noise/noise_settings.h"

class NoiseExtension final : public RecordFunction<NoiseExtension, NoiseSettings> {
 public:
  static constexpr int16_t kSourceTitleItem = 6;

  constexpr NoiseExtension() = default;

  LocalDataType** NewSettings(int16_t channel, uint8_t* createdFlag) override;
  void SamplingEvent(int16_t eventCode, LocalDataType** settings) override;
  bool DoSettingsDialog(int16_t channel, LocalDataType** settings) override;

  void Compute(NoiseSettings* r, Handle ownData, Handle output, int16_t block, int16_t start,
               int16_t end, bool alignTrailing);
  void Units(NoiseSettings* r, int16_t block, UnitsInfo* units);
  void Sample(NoiseSettings* r, int16_t previous, int16_t newest, int16_t bufferLength,
              int16_t channel, float* const* rawBuffers, float* const* computedBuffers);
  // The output kind and the noise option.
  void ApplyOwnSetting(NoiseSettings* r, const SettingMessage& message);
};

extern NoiseExtension gNoiseExtension;
