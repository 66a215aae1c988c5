/*
 * Creates a channel's RMS settings record through the shared NewSettingsRecord, and answers the
 * units of its output, taken from the source channel's computed or raw data as useComputed says.
 */
#include <cstring>

#include "abi/resource_ids.h"
#include "framework/document.h"
#include "framework/function_settings.h"
#include "framework/new_settings.h"
#include "rms/rms_extension.h"
#include "util/pstring.h"

namespace {
void FillRMSFields(RMSSettings&) {}
}  // namespace

LocalDataType** RMSExtension::NewSettings(int16_t channel, uint8_t* createdFlag) {
  static constexpr Str255 kOutOfMemory = PascalString("RMS: Out of memory.");
  return reinterpret_cast<LocalDataType**>(NewSettingsRecord<RMSSettings>(
      channel, createdFlag, kRMSStringList, kOutOfMemory, FillRMSFields));
}

void RMSExtension::Units(RMSSettings* r, int16_t block, UnitsInfo* units) {
  if (r->useComputed) {
    DocGetComputedUnits(r->sourceChannel, block, units);
  } else {
    DocGetRawUnits(r->sourceChannel, block, units);
  }
  // An RMS is never below zero, so the shown offset is the source offset's magnitude.
  if (units->valid) {
    // Clearing bit 63, the sign of an IEEE double, turns -2.5 into 2.5 and -0 into 0; memcpy
    // reaches the bits within the aliasing rules.
    uint64_t bits;
    std::memcpy(&bits, &units->offset, sizeof bits);
    bits &= ~(uint64_t(1) << 63);
    std::memcpy(&units->offset, &bits, sizeof bits);
  }
}
