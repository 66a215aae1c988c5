// The RMS function: the root-mean-square of a source channel over a time window.
#pragma once

#include "framework/record_function.h"
#include "rms/rms_settings.h"

// The class passes itself to its base as a template argument, which lets the base call the
// non-virtual members below without a virtual call; their names and parameters are part of that
// contract.
class RMSExtension final : public RecordFunction<RMSExtension, RMSSettings> {
 public:
  static constexpr int16_t kSourceTitleItem = 5;

  // Being constexpr, it lets gRMSExtension be initialised without code run at startup.
  constexpr RMSExtension() = default;

  LocalDataType** NewSettings(int16_t channel, uint8_t* createdFlag) override;
  void SamplingEvent(int16_t eventCode, LocalDataType** settings) override;
  bool DoSettingsDialog(int16_t channel, LocalDataType** settings) override;

  void Compute(RMSSettings* r, Handle ownData, Handle output, int16_t block, int16_t start,
               int16_t end, bool alignTrailing);
  void Units(RMSSettings* r, int16_t block, UnitsInfo* units);
  void Sample(RMSSettings* r, int16_t previous, int16_t newest, int16_t bufferLength,
              int16_t channel, float* const* rawBuffers, float* const* computedBuffers);
  // Drops the message and leaves the record as it was.
  void ApplyOwnSetting(RMSSettings*, const SettingMessage&) {}
};

extern RMSExtension gRMSExtension;
