// The Noise function: the spread of a source channel about its local mean over a time window.
#pragma once

#include "framework/computed_function_base.h"
#include "noise/noise_settings.h"

class NoiseExtension final : public ComputedFunction {
 public:
  constexpr NoiseExtension() = default;

  bool OnSelector2() override { return true; }
  void OnSelector3() override {}

  LocalDataType** NewSettings(int16_t channel, uint8_t* createdFlag) override;
  void GetFunctionName(Str255* name, LocalDataType** settings) override;
  void GetSourceTitle(TitleRecord* titleRecord, LocalDataType** settings) override;
  void SamplingEvent(int16_t eventCode, LocalDataType** settings) override;
  void ComputeRecorded(Handle ownData, Handle output, int16_t block, int16_t start, int16_t end,
                       bool alignTrailing, LocalDataType** settings) override;
  void GetChannelInfo(int16_t block, ChannelInfo* info, LocalDataType** settings) override;
  bool HasData(int16_t block, LocalDataType** settings) override;
  bool GetUnits(int16_t block, uint8_t* unitsFlag, UnitsInfo* units,
                LocalDataType** settings) override;
  bool DoSettingsDialog(int16_t channel, LocalDataType** settings) override;
  void ApplySetting(const SettingMessage* message, LocalDataType** settings) override;
  void ComputeSampling(int16_t previous, int16_t newest, int16_t bufferLength, int16_t channel,
                       float* const* rawBuffers, float* const* computedBuffers,
                       LocalDataType** settings) override;
  bool UsesChannel(int16_t channel, int16_t kind, LocalDataType** settings) override;
};

extern NoiseExtension gNoiseExtension;

// The record behind a settings handle, or null for a null handle.
inline NoiseSettings* NoiseRecord(LocalDataType** settings) {
  return settings == nullptr ? nullptr : reinterpret_cast<NoiseSettings*>(*settings);
}
