// The selectors of the entry points and the parameter block of each. Pointers and handles
// are pointer-sized; fields sit at 2-byte alignment, so on i386 a pointer may start at byte 10.
//
// The host owns every parameter block and everything it points to, for the duration of the
// call; the module keeps no pointer into a block after the call. For selectors 7 to 17,
// `settings` is the channel's settings handle that selector 6 made: the host owns it from
// then on, passes it back with every call for that channel and never lets the module dispose
// of it. A boolean answer counts by its low byte only.
#pragma once

#include <cstdint>

#include "abi/records.h"
#include "abi/types.h"

enum Selector : int16_t {
  kSelSetExtensionRef = 0,
  kSelInterfaceCode = 1,
  // Selectors 2 to 5: their meaning is the host's. The module answers 1 to selector 2, 0 to
  // selector 5, and nothing to 3 and 4; none of them has a parameter block.
  kSelReserved2 = 2,
  kSelReserved3 = 3,
  kSelReserved4 = 4,
  kSelReserved5 = 5,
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

// Selector 0, once per extension before any other call that names it: the host's reference
// number for the extension, which every later service that names the extension passes back.
// Answer: 0.
struct SetExtensionRefParams {
  int16_t extensionRef;
};

// Selector 6, when a channel is set to show the function: the module makes the channel's
// settings record. Answer: the new settings handle, which the host owns from then on; 0 when
// no record could be made.
struct NewSettingsParams {
  Handle unused;
  int16_t channel;      // the channel that is to show the function
  uint8_t createdFlag;  // out: set to true on every call, also when no record is made
};

// Selector 7, when the host shows the function's name. Answer: 0.
struct FunctionNameParams {
  Handle settings;
  Str255* name;  // out: the function's name; the host's buffer
};

// Selector 8, when the host needs the function's output over a stretch of a recorded block.
// The module writes output[start] to output[end - 1] and leaves the rest as it found it;
// what it cannot compute keeps the buffer's contents. Answer: 0.
struct ComputeRecordedParams {
  Handle settings;
  Handle ownData;  // raw samples of the function's own channel in the block; owned by the
                   // host, never released by the module
  Handle output;   // output samples of the block, written by the function; owned by the host
  int16_t notRead;
  int16_t block;          // the requested block
  int16_t start;          // first output index to write
  int16_t end;            // one past the last
  uint8_t alignTrailing;  // each window ends at its output sample; else windows are centred
};

// Selector 9, when the user opens the function's settings. The module runs its dialog and,
// on OK, sends one setting change per setting through the host (which come back as selector
// 10). Answer: 1 when the user confirmed the dialog, else 0.
struct SettingsDialogParams {
  Handle settings;
  int16_t channel;  // the channel whose settings the dialog edits
};

// Selector 10, for every setting change the host routes back to the function of a channel.
// The module stores the change in the settings record. Answer: 0.
struct ApplySettingParams {
  Handle settings;
  SettingMessage* message;  // the change; the host's, for the duration of the call
};

// Selector 11, when the host describes the function's channel in a block: the module fills
// info from its source channel. Answer: 0.
struct ChannelInfoParams {
  Handle settings;
  int16_t block;
  int16_t notRead;
  ChannelInfo info;  // out, inside the block itself
};

// Selector 12, when the host asks whether the function has data in a block. Answer: 1 when
// it has, else 0.
struct HasDataParams {
  Handle settings;
  int16_t block;
  int16_t notRead;
};

// Selector 13, when the host shows the units of the function's output in a block. Answer: 1,
// also when units is left as it was.
struct UnitsParams {
  Handle settings;
  int16_t block;
  int16_t notRead;
  uint8_t unitsFlag;  // out: set to true on every call
  UnitsInfo* units;   // out: the output's units; the host's record
};

// Selector 14, around sampling: prepare, start and stop (kSamplingPrepare, kSamplingStart,
// kSamplingStop). The module makes its rings at start and disposes of them at stop; they
// are the module's between the two. Answer: 0.
struct SamplingEventParams {
  Handle settings;
  int16_t eventCode;
  int32_t notRead;
};

// Selector 15, during sampling, for every run of new samples: the module writes one output
// per new sample into its own channel's computed buffer. The buffers are the host's, valid
// for the call. Answer: 0.
struct ComputeSamplingParams {
  Handle settings;
  int16_t previous;                           // index of the last sample already handled
  int16_t newest;                             // index of the newest sample to handle
  int16_t bufferLength;                       // length of every circular buffer, in samples
  int16_t channel;                            // the channel that shows the function
  float* rawBuffers[kSamplingChannels];       // entry c - 1: the raw samples of channel c
  float* computedBuffers[kSamplingChannels];  // entry c - 1: what channel c shows
};

// Selector 16, when the host asks whether the function reads a channel's data of a kind.
// Answer: 1 when it does, else 0.
struct UsesChannelParams {
  Handle settings;
  int16_t channel;
  int16_t kind;  // kDataComputed or kDataRaw
};

// Selector 17, when the host shows the title that names the function's source. Answer: 0.
struct SourceTitleParams {
  Handle settings;
  TitleRecord* titleRecord;  // out: the host's record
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
