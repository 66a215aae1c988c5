// The selectors of the entry points and the parameter block of each. Pointers and handles
// are pointer-sized; fields sit at 2-byte alignment, so on i386 a pointer may start at byte 10.
#pragma once

#include <cstdint>

#include "abi/records.h"
#include "abi/types.h"

enum Selector : int16_t {
  kSelSetExtensionRef = 0,
  kSelInterfaceCode = 1,
  kSelQuery2 = 2,
  kSelNotify3 = 3,
  kSelNotify4 = 4,
  kSelQuery5 = 5,
  kSelNewSettings = 6,
  kSelFunctionName = 7,
  kSelComputeRecorded = 8,
  kSelSettingsDialog = 9,
  kSelApplySetting = 10,
  kSelChannelInfo = 11,
  kSelHasData = 12,
  kSelUnits = 13,
  kSelSamplingEvent = 14,
  kSelComputeSampling = 15,
  kSelUsesChannel = 16,
  kSelSourceTitle = 17,
};

constexpr int16_t kLastSelector = 17;

// Answer of selector 1, the same for both functions.
constexpr int32_t kInterfaceCode = 0x00010003;

// Event codes of selector 14.
constexpr int16_t kSamplingPrepare = 100;
constexpr int16_t kSamplingStart = 101;
constexpr int16_t kSamplingStop = 102;

// Channels whose sampling buffers selector 15 carries.
constexpr int kSamplingChannels = 32;

#pragma pack(push, 2)

struct SetExtensionRefParams {  // selector 0
  int16_t extensionRef;
};

struct NewSettingsParams {  // selector 6
  Handle unused;
  int16_t channel;
  uint8_t createdFlag;  // out: set to true on every call
};

struct FunctionNameParams {  // selector 7
  Handle settings;
  Str255* name;  // out
};

struct ComputeRecordedParams {  // selector 8
  Handle settings;
  Handle ownData;  // raw samples of the function's own channel in the block
  Handle output;   // output samples of the block, written by the function
  int16_t notRead;
  int16_t block;
  int16_t start;  // first output index to write
  int16_t end;    // one past the last
  uint8_t alignTrailing;
};

struct SettingsDialogParams {  // selector 9
  Handle settings;
  int16_t channel;
};

struct ApplySettingParams {  // selector 10
  Handle settings;
  SettingMessage* message;
};

struct ChannelInfoParams {  // selector 11
  Handle settings;
  int16_t block;
  int16_t notRead;
  ChannelInfo info;  // out, inside the block itself
};

struct HasDataParams {  // selector 12
  Handle settings;
  int16_t block;
  int16_t notRead;
};

struct UnitsParams {  // selector 13
  Handle settings;
  int16_t block;
  int16_t notRead;
  uint8_t unitsFlag;  // out: set to true on every call
  UnitsInfo* units;   // out
};

struct SamplingEventParams {  // selector 14
  Handle settings;
  int16_t eventCode;
  int32_t notRead;
};

struct ComputeSamplingParams {  // selector 15
  Handle settings;
  int16_t previous;  // index of the last sample already handled
  int16_t newest;    // index of the newest sample to handle
  int16_t bufferLength;
  int16_t channel;  // the channel that shows the function
  float* rawBuffers[kSamplingChannels];
  float* computedBuffers[kSamplingChannels];
};

struct UsesChannelParams {  // selector 16
  Handle settings;
  int16_t channel;
  int16_t kind;  // kDataComputed or kDataRaw
};

struct SourceTitleParams {  // selector 17
  Handle settings;
  TitleRecord* titleRecord;
};

// The parameter block of one call, read according to its selector.
union SelectorParams {
  SetExtensionRefParams setExtensionRef;
  NewSettingsParams newSettings;
  FunctionNameParams functionName;
  ComputeRecordedParams computeRecorded;
  SettingsDialogParams settingsDialog;
  ApplySettingParams applySetting;
  ChannelInfoParams channelInfo;
  HasDataParams hasData;
  UnitsParams units;
  SamplingEventParams samplingEvent;
  ComputeSamplingParams computeSampling;
  UsesChannelParams usesChannel;
  SourceTitleParams sourceTitle;
};

#pragma pack(pop)
