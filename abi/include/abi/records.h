// Records that the document services fill and the module reads, the setting-change message
// and the title record. Laid out with 2-byte packing; byte positions are asserted in layout.h.
#pragma once

#include <cstdint>

#include "abi/settings.h"
#include "abi/types.h"

// Opaque document reference: got once from HostGetDocument and passed back to every
// document service.
struct OpaqueDocument;
using DocumentRef = OpaqueDocument*;

#pragma pack(push, 2)

// A place in the document: a block and the index of a sample in it.
struct BlockPosition {
  int16_t block;
  int16_t offset;
};

// Description of one block. Only the sample interval is read by the module; the host keeps
// its own description of the block in the other bytes.
struct BlockInfo {
  uint8_t hostReserved[42];
  double sampleInterval;  // seconds between two samples
  uint8_t hostReserved2[22];
};

// Description of one channel in one block. The module reads two doubles (the Noise power
// scale) and marks the record as taken over from a source channel.
struct ChannelInfo {
  uint8_t hostReserved[34];
  double range;  // full-scale extent of the shown values
  double gain;   // factor from a stored value's step to the shown unit
  uint8_t hostReserved2[18];
  int16_t fromSource;  // 1 when a computed function filled the record from its source
  uint8_t hostReserved3[14];
};

// How stored values are shown: shown = stored * scale + offset, in unitText.
struct UnitsInfo {
  double offset;
  double scale;
  uint8_t unitText[28];  // length-prefixed, at most 25 characters written by the module
  uint8_t valid;         // offset, scale and unitText are set
  uint8_t spare;         // passed on unchanged
};

// The scaling of a channel in a block: the UnitsInfo bytes, then a second scale factor.
struct ScalingInfo {
  double offset;
  double scale;
  uint8_t unitText[28];
  uint8_t valid;
  uint8_t spare;
  uint8_t hostReserved[42];
  double secondScale;  // the RMS offset correction divides offset by scale * secondScale
  uint8_t hostReserved2[22];
};

// One setting change, routed by the host back to the function of a channel (selector 10).
struct SettingMessage {
  int16_t hostReserved;
  uint16_t code;  // local SettingCode
  uint8_t hostReserved2[4];
  union {
    int16_t shortValue;  // SettingValueType::kShort
    uint8_t boolValue;   // SettingValueType::kFlag (nonzero is true)
    double doubleValue;  // SettingValueType::kDouble
  } value;
};
static_assert(sizeof(SettingMessage::value.shortValue) ==
              SettingValueWidth(SettingValueType::kShort));
static_assert(sizeof(SettingMessage::value.boolValue) ==
              SettingValueWidth(SettingValueType::kFlag));
static_assert(sizeof(SettingMessage::value.doubleValue) ==
              SettingValueWidth(SettingValueType::kDouble));

// Receives the title that names a function's source channel (selector 17).
struct TitleRecord {
  uint8_t flag;  // set to true by the function
  uint8_t notWritten[11];
  Str255 title;
};

#pragma pack(pop)

// Data kinds asked about by selector 16.
constexpr int16_t kDataComputed = 0;
constexpr int16_t kDataRaw = 1;

// Block numbers with a meaning of their own.
constexpr int16_t kNoBlock = 0;
constexpr int16_t kSamplingBlock = -1;

// The longest block the host may hand the module.
constexpr int32_t kMaxBlockLength = 32767;
