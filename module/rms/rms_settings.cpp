#include <cstring>

#include "abi/resource_ids.h"
#include "framework/document.h"
#include "framework/function_settings.h"
#include "framework/new_settings.h"
#include "rms/rms_extension.h"
#include "util/pstring.h"

namespace {
constexpr int16_t kSourceTitleItem = 5;

void FillRMSFields(RMSSettings&) {}
}  // namespace

LocalDataType** RMSExtension::NewSettings(int16_t channel, uint8_t* createdFlag) {
  static constexpr Str255 kOutOfMemory = PascalString("RMS: Out of memory.");
  return reinterpret_cast<LocalDataType**>(NewSettingsRecord<RMSSettings>(
      channel, createdFlag, kRMSStringList, kOutOfMemory, FillRMSFields));
}

void RMSExtension::GetFunctionName(Str255* name, LocalDataType** settings) {
  if (RMSSettings* r = RMSRecord(settings)) FetchFunctionName(ViewOf(*r), *name);
}

void RMSExtension::GetSourceTitle(TitleRecord* titleRecord, LocalDataType** settings) {
  if (RMSSettings* r = RMSRecord(settings)) {
    FetchSourceTitle(ViewOf(*r), kSourceTitleItem, *titleRecord);
  }
}

bool RMSExtension::HasData(int16_t block, LocalDataType** settings) {
  RMSSettings* r = RMSRecord(settings);
  return r != nullptr && SourceHasData(ViewOf(*r), block);
}

void RMSExtension::GetChannelInfo(int16_t block, ChannelInfo* info, LocalDataType** settings) {
  if (RMSSettings* r = RMSRecord(settings)) FetchSourceChannelInfo(ViewOf(*r), block, *info);
}

bool RMSExtension::GetUnits(int16_t block, uint8_t* unitsFlag, UnitsInfo* units,
                            LocalDataType** settings) {
  *unitsFlag = true;
  RMSSettings* r = RMSRecord(settings);
  if (r == nullptr || block == kNoBlock || r->sourceChannel <= 0) return true;
  if (r->useComputed) {
    DocGetComputedUnits(r->sourceChannel, block, units);
  } else {
    DocGetRawUnits(r->sourceChannel, block, units);
  }
  // An RMS is never below zero, so the shown offset is the source offset's magnitude.
  if (units->valid) {
    uint64_t bits;
    std::memcpy(&bits, &units->offset, sizeof bits);
    bits &= ~(uint64_t(1) << 63);
    std::memcpy(&units->offset, &bits, sizeof bits);
  }
  return true;
}

void RMSExtension::ApplySetting(const SettingMessage* message, LocalDataType** settings) {
  RMSSettings* r = RMSRecord(settings);
  if (r == nullptr) return;
  const SettingsView s = ViewOf(*r);
  ApplySharedSetting(s, *message);
  KeepOwnSourceRaw(s);
}

bool RMSExtension::UsesChannel(int16_t channel, int16_t kind, LocalDataType** settings) {
  RMSSettings* r = RMSRecord(settings);
  return r != nullptr && ReadsChannel(ViewOf(*r), channel, kind);
}
