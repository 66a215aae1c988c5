// The operations of a computed channel function (virtual slots 6 to 17, selectors 6 to 17).
// Every operation but NewSettings receives the channel's settings handle last.
#pragma once

#include <cstdint>

#include "abi/records.h"
#include "abi/selectors.h"
#include "abi/types.h"
#include "framework/extension_base.h"

// The per-channel record behind a settings handle; each function knows it as its own type.
struct LocalDataType;

template <class SettingsHandle>
class ComputedFunctionBase : public TessaryExtensionBase {
 public:
  constexpr ComputedFunctionBase() = default;

  int32_t GetInterfaceCode(int16_t, SelectorParams*, const HostServiceTable*) override {
    return kInterfaceCode;
  }

  virtual SettingsHandle NewSettings(int16_t channel, uint8_t* createdFlag) = 0;  // slot 6
  virtual void GetFunctionName(Str255* name, SettingsHandle settings) = 0;
  virtual void GetSourceTitle(TitleRecord* titleRecord, SettingsHandle settings) = 0;
  virtual void SamplingEvent(int16_t eventCode, SettingsHandle settings) = 0;
  virtual void ComputeRecorded(Handle ownData, Handle output, int16_t block, int16_t start,
                               int16_t end, bool alignTrailing, SettingsHandle settings) = 0;
  virtual void GetChannelInfo(int16_t block, ChannelInfo* info, SettingsHandle settings) = 0;
  virtual bool HasData(int16_t block, SettingsHandle settings) = 0;
  virtual bool GetUnits(int16_t block, uint8_t* unitsFlag, UnitsInfo* units,
                        SettingsHandle settings) = 0;
  virtual bool DoSettingsDialog(int16_t channel, SettingsHandle settings) = 0;
  virtual void ApplySetting(const SettingMessage* message, SettingsHandle settings) = 0;
  virtual void ComputeSampling(int16_t /*previous*/, int16_t /*newest*/, int16_t /*bufferLength*/,
                               int16_t /*channel*/, float* const* /*rawBuffers*/,
                               float* const* /*computedBuffers*/, SettingsHandle /*settings*/) {}
  virtual bool UsesChannel(int16_t channel, int16_t kind, SettingsHandle settings) = 0;  // 17

 protected:
  ~ComputedFunctionBase() = default;
};

using ComputedFunction = ComputedFunctionBase<LocalDataType**>;
