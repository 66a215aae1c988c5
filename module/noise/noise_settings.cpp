#include "abi/resource_ids.h"
#include "abi/settings.h"
#include "framework/function_settings.h"
#include "framework/new_settings.h"
#include "noise/noise_extension.h"
#include "util/pstring.h"

namespace {
constexpr int16_t kSourceTitleItem = 6;

void FillNoiseFields(NoiseSettings& r) {
  r.outputKind = 0;
  r.noiseOption = 0;
  r.meanRing = nullptr;
}
}  // namespace

LocalDataType** NoiseExtension::NewSettings(int16_t channel, uint8_t* createdFlag) {
  static constexpr Str255 kOutOfMemory = PascalString("Noise: Out of memory.");
  return reinterpret_cast<LocalDataType**>(NewSettingsRecord<NoiseSettings>(
      channel, createdFlag, kNoiseStringList, kOutOfMemory, FillNoiseFields));
}

void NoiseExtension::GetFunctionName(Str255* name, LocalDataType** settings) {
  if (NoiseSettings* r = NoiseRecord(settings)) FetchFunctionName(ViewOf(*r), *name);
}

void NoiseExtension::GetSourceTitle(TitleRecord* titleRecord, LocalDataType** settings) {
  if (NoiseSettings* r = NoiseRecord(settings)) {
    FetchSourceTitle(ViewOf(*r), kSourceTitleItem, *titleRecord);
  }
}

bool NoiseExtension::HasData(int16_t block, LocalDataType** settings) {
  NoiseSettings* r = NoiseRecord(settings);
  return r != nullptr && SourceHasData(ViewOf(*r), block);
}

void NoiseExtension::GetChannelInfo(int16_t block, ChannelInfo* info, LocalDataType** settings) {
  if (NoiseSettings* r = NoiseRecord(settings)) FetchSourceChannelInfo(ViewOf(*r), block, *info);
}

void NoiseExtension::ApplySetting(const SettingMessage* message, LocalDataType** settings) {
  NoiseSettings* r = NoiseRecord(settings);
  if (r == nullptr) return;
  const SettingsView s = ViewOf(*r);
  if (!ApplySharedSetting(s, *message)) {
    if (message->code == kSetOutputKind) {
      r->outputKind = int16_t(ClampInt32(message->value.shortValue, 0, 1));
    } else if (message->code == kSetNoiseOption) {
      r->noiseOption = int16_t(ClampInt32(message->value.shortValue, 0, 9));
    }
  }
  KeepOwnSourceRaw(s);
}

bool NoiseExtension::UsesChannel(int16_t channel, int16_t kind, LocalDataType** settings) {
  NoiseSettings* r = NoiseRecord(settings);
  return r != nullptr && ReadsChannel(ViewOf(*r), channel, kind);
}
