// Byte positions of the records and parameter blocks, and of the two settings records. On
// i386 they are also compile-time checks; this prints the table and checks it at run time.
#include <gtest/gtest.h>

#include "abi/layout.h"
#include "noise/noise_settings.h"
#include "rms/rms_settings.h"

namespace {

TEST(Layout, EveryDocumentedPositionHoldsAtTheModulesWordSize) {
  for (const LayoutRow& row : kAbiLayout) {
    if (kAbiNativeWordSize) {
      EXPECT_EQ(row.actual, row.documented) << row.record << "." << row.field;
    }
    std::printf("%-24s %-16s %4zu %4zu\n", row.record, row.field, row.documented, row.actual);
  }
}

TEST(Layout, SettingsRecords) {
  if (!kAbiNativeWordSize) GTEST_SKIP() << "pointers are wider than the module's own";
#define CHECK_RMS(field, offset) EXPECT_EQ(offsetof(RMSSettings, field), size_t(offset)) << #field;
#define CHECK_NOISE(field, offset) \
  EXPECT_EQ(offsetof(NoiseSettings, field), size_t(offset)) << #field;
  RMS_SETTINGS_OFFSETS(CHECK_RMS)
  NOISE_SETTINGS_OFFSETS(CHECK_NOISE)
#undef CHECK_RMS
#undef CHECK_NOISE
  EXPECT_EQ(sizeof(RMSSettings), kRMSSettingsSize);
  EXPECT_EQ(sizeof(NoiseSettings), kNoiseSettingsSize);
}

}  // namespace
