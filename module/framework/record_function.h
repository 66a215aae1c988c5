// The operations of a function whose settings handles hold a Record, written once. A null
// handle gets what no record gives: nothing written, no data, no channel used, default units.
// Own, the function's class, holds only what differs; its steps get a record that is never
// null:
//   static constexpr int16_t kSourceTitleItem;  // the title template of its string list
//   void Compute(Record* r, Handle ownData, Handle output, int16_t block, int16_t start,
//                int16_t end, bool alignTrailing);  // selector 8, with end > start
//   void Units(Record* r, int16_t block, UnitsInfo* units);  // a block of a source channel
//   void Sample(Record* r, int16_t previous, int16_t newest, int16_t bufferLength,
//               int16_t channel, float* const* rawBuffers, float* const* computedBuffers);
//   void ApplyOwnSetting(Record* r, const SettingMessage& message);  // codes of its own
#pragma once

#include <cstdint>

#include "abi/records.h"
#include "framework/computed_function_base.h"
#include "framework/function_settings.h"
#include "framework/settings_view.h"

template <class Own, class Record>
class RecordFunction : public ComputedFunction {
 public:
  constexpr RecordFunction() = default;

  // The record behind a settings handle, or null for a null handle.
  static Record* RecordOf(LocalDataType** settings) {
    return settings == nullptr ? nullptr : reinterpret_cast<Record*>(*settings);
  }

  bool ReservedQuery2() final { return true; }
  void ReservedNotice3() final {}

  void GetFunctionName(Str255* name, LocalDataType** settings) final {
    if (Record* r = RecordOf(settings)) FetchFunctionName(ViewOf(*r), *name);
  }

  void GetSourceTitle(TitleRecord* titleRecord, LocalDataType** settings) final {
    if (Record* r = RecordOf(settings)) {
      FetchSourceTitle(ViewOf(*r), Own::kSourceTitleItem, *titleRecord);
    }
  }

  void ComputeRecorded(Handle ownData, Handle output, int16_t block, int16_t start, int16_t end,
                       bool alignTrailing, LocalDataType** settings) final {
    Record* r = RecordOf(settings);
    if (r == nullptr || end <= start) return;
    own().Compute(r, ownData, output, block, start, end, alignTrailing);
  }

  void GetChannelInfo(int16_t block, ChannelInfo* info, LocalDataType** settings) final {
    if (Record* r = RecordOf(settings)) FetchSourceChannelInfo(ViewOf(*r), block, *info);
  }

  bool HasData(int16_t block, LocalDataType** settings) final {
    Record* r = RecordOf(settings);
    return r != nullptr && SourceHasData(ViewOf(*r), block);
  }

  bool GetUnits(int16_t block, uint8_t* unitsFlag, UnitsInfo* units,
                LocalDataType** settings) final {
    *unitsFlag = true;
    Record* r = RecordOf(settings);
    if (r == nullptr || block == kNoBlock || r->sourceChannel <= 0) return true;
    own().Units(r, block, units);
    return true;
  }

  void ApplySetting(const SettingMessage* message, LocalDataType** settings) final {
    Record* r = RecordOf(settings);
    if (r == nullptr) return;
    const SettingsView s = ViewOf(*r);
    if (!ApplySharedSetting(s, *message)) own().ApplyOwnSetting(r, *message);
    KeepOwnSourceRaw(s);
  }

  void ComputeSampling(int16_t previous, int16_t newest, int16_t bufferLength, int16_t channel,
                       float* const* rawBuffers, float* const* computedBuffers,
                       LocalDataType** settings) final {
    if (Record* r = RecordOf(settings)) {
      own().Sample(r, previous, newest, bufferLength, channel, rawBuffers, computedBuffers);
    }
  }

  bool UsesChannel(int16_t channel, int16_t kind, LocalDataType** settings) final {
    Record* r = RecordOf(settings);
    return r != nullptr && ReadsChannel(ViewOf(*r), channel, kind);
  }

 protected:
  ~RecordFunction() = default;

 private:
  Own& own() { return static_cast<Own&>(*this); }
};
