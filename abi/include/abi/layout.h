// Byte positions of every record and parameter block, written once as (record, field, offset)
// and (record, size) lists. On i386, the module's own word size, they are checked at compile
// time; on every build a test can print them next to the compiler's own offsets.
#pragma once

#include <cstddef>

#include "abi/records.h"
#include "abi/selectors.h"
#include "abi/services.h"

// clang-format off
#define ABI_FIELD_OFFSETS(X)                       \
  X(BlockPosition, block, 0)                       \
  X(BlockPosition, offset, 2)                      \
  X(BlockInfo, sampleInterval, 42)                 \
  X(ChannelInfo, range, 34)                        \
  X(ChannelInfo, gain, 42)                         \
  X(ChannelInfo, fromSource, 68)                   \
  X(UnitsInfo, offset, 0)                          \
  X(UnitsInfo, scale, 8)                           \
  X(UnitsInfo, unitText, 16)                       \
  X(UnitsInfo, valid, 44)                          \
  X(UnitsInfo, spare, 45)                          \
  X(ScalingInfo, offset, 0)                        \
  X(ScalingInfo, scale, 8)                         \
  X(ScalingInfo, unitText, 16)                     \
  X(ScalingInfo, valid, 44)                        \
  X(ScalingInfo, spare, 45)                        \
  X(ScalingInfo, secondScale, 88)                  \
  X(SettingMessage, code, 2)                       \
  X(SettingMessage, value, 8)                      \
  X(TitleRecord, flag, 0)                          \
  X(TitleRecord, title, 12)                        \
  X(SetExtensionRefParams, extensionRef, 0)        \
  X(NewSettingsParams, channel, 4)                 \
  X(NewSettingsParams, createdFlag, 6)             \
  X(FunctionNameParams, settings, 0)               \
  X(FunctionNameParams, name, 4)                   \
  X(ComputeRecordedParams, settings, 0)            \
  X(ComputeRecordedParams, ownData, 4)             \
  X(ComputeRecordedParams, output, 8)              \
  X(ComputeRecordedParams, notRead, 12)            \
  X(ComputeRecordedParams, block, 14)              \
  X(ComputeRecordedParams, start, 16)              \
  X(ComputeRecordedParams, end, 18)                \
  X(ComputeRecordedParams, alignTrailing, 20)      \
  X(SettingsDialogParams, settings, 0)             \
  X(SettingsDialogParams, channel, 4)              \
  X(ApplySettingParams, settings, 0)               \
  X(ApplySettingParams, message, 4)                \
  X(ChannelInfoParams, settings, 0)                \
  X(ChannelInfoParams, block, 4)                   \
  X(ChannelInfoParams, notRead, 6)                 \
  X(ChannelInfoParams, info, 8)                    \
  X(HasDataParams, settings, 0)                    \
  X(HasDataParams, block, 4)                       \
  X(HasDataParams, notRead, 6)                     \
  X(UnitsParams, settings, 0)                      \
  X(UnitsParams, block, 4)                         \
  X(UnitsParams, notRead, 6)                       \
  X(UnitsParams, unitsFlag, 8)                     \
  X(UnitsParams, units, 10)                        \
  X(SamplingEventParams, settings, 0)              \
  X(SamplingEventParams, eventCode, 4)             \
  X(SamplingEventParams, notRead, 6)               \
  X(ComputeSamplingParams, settings, 0)            \
  X(ComputeSamplingParams, previous, 4)            \
  X(ComputeSamplingParams, newest, 6)              \
  X(ComputeSamplingParams, bufferLength, 8)        \
  X(ComputeSamplingParams, channel, 10)            \
  X(ComputeSamplingParams, rawBuffers, 12)         \
  X(ComputeSamplingParams, computedBuffers, 140)   \
  X(UsesChannelParams, settings, 0)                \
  X(UsesChannelParams, channel, 4)                 \
  X(UsesChannelParams, kind, 6)                    \
  X(SourceTitleParams, settings, 0)                \
  X(SourceTitleParams, titleRecord, 4)

// Sizes count the trailing bytes too, which no field offset covers: BlockInfo is 42 + 8 + 22 = 72.
// Under 2-byte packing UnitsInfo ends at 8 + 8 + 28 + 1 + 1 = 46, with no padding up to a multiple
// of 8. ComputeSamplingParams is 268 only with 4-byte pointers: 12 bytes before the two arrays,
// then 2 * 32 * 4.
#define ABI_RECORD_SIZES(X)      \
  X(BlockPosition, 4)            \
  X(BlockInfo, 72)               \
  X(ChannelInfo, 84)             \
  X(UnitsInfo, 46)               \
  X(ScalingInfo, 118)            \
  X(SettingMessage, 16)          \
  X(TitleRecord, 268)            \
  X(ComputeSamplingParams, 268)
// clang-format on

// One row of the layout table: the documented offset and the compiler's.
struct LayoutRow {
  // Points at a string literal made from the list entry, so it stays valid for the whole run and
  // needs no release.
  const char* record;
  // The field's name, or "(size)" in a row that compares whole record sizes.
  const char* field;
  // The number as written in the lists, the same on every build.
  size_t documented;
  // What this build's compiler gives. It may differ from documented where pointers are 8 bytes
  // wide: FunctionNameParams.name is documented at 4 but then lies at 8.
  size_t actual;
};

// The # operator turns the list's identifiers into text, so names and offsets come from one entry
// and cannot drift apart. The closing comma is needed because the list entries have no separators
// of their own.
#define ABI_LAYOUT_ROW(record, field, offset) {#record, #field, offset, offsetof(record, field)},
// The parentheses in "(size)" cannot occur in a field name, so a size row is never mistaken for an
// offset row.
#define ABI_SIZE_ROW(record, size) {#record, "(size)", size, sizeof(record)},
// Offset rows come first, then size rows, and the array's length follows the lists. A row whose
// two numbers differ does not stop the build here; only the assertions below do that.
inline constexpr LayoutRow kAbiLayout[] = {ABI_FIELD_OFFSETS(ABI_LAYOUT_ROW)
                                               ABI_RECORD_SIZES(ABI_SIZE_ROW)};
#undef ABI_LAYOUT_ROW
#undef ABI_SIZE_ROW

// Whether this build uses the module's own word size, where every documented offset holds.
constexpr bool kAbiNativeWordSize = sizeof(void*) == 4;

// Offsets that hold on every build: the records hold no pointers.
// clang-format off
#define ABI_ALWAYS_OFFSETS(X) \
  X(BlockPosition, offset, 2) X(BlockInfo, sampleInterval, 42) X(ChannelInfo, fromSource, 68) \
  X(UnitsInfo, valid, 44) X(ScalingInfo, secondScale, 88) X(SettingMessage, value, 8)        \
  X(TitleRecord, title, 12)
// clang-format on

#define ABI_ASSERT_OFFSET(record, field, offset) \
  static_assert(offsetof(record, field) == offset, #record "." #field " lies at byte " #offset);
// Adjacent literals join into one message, such as "UnitsInfo is 46 bytes".
#define ABI_ASSERT_SIZE(record, size) \
  static_assert(sizeof(record) == size, #record " is " #size " bytes");
// Stands outside the i386 condition so that a 64-bit build also stops if the 2-byte packing is
// lost. With 8-byte alignment of doubles, BlockInfo.sampleInterval would move from 42 to 48.
ABI_ALWAYS_OFFSETS(ABI_ASSERT_OFFSET)
#if defined(__i386__)
ABI_FIELD_OFFSETS(ABI_ASSERT_OFFSET)
ABI_RECORD_SIZES(ABI_ASSERT_SIZE)
static_assert(sizeof(void*) == 4 && alignof(double) <= 8);
// 4 * 307 = 1228 = 0x4CC. This needs entries to be the table's first member and each function
// pointer to take 4 bytes.
static_assert(offsetof(HostServiceTable, entries[kHostNewHandle]) == 0x4CC,
              "service i lies at byte 4 * i");
// 4 * 654 = 2616 = 0xA38, the last entry, since the table's size is this index plus one. Indexes
// that the service list skips still occupy their 4 bytes, which keeps the later services in place.
static_assert(offsetof(HostServiceTable, entries[kHostGetDocument]) == 0xA38,
              "service i lies at byte 4 * i");
#endif
#undef ABI_ASSERT_OFFSET
#undef ABI_ASSERT_SIZE
