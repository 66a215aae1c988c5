// The entry-point fuzzer's input: bytes decoded into a document and a sequence of entry calls.
// Bytes are read in order, numbers of two bytes little-endian; past the end every byte reads
// as 0, so that any input decodes.
//
//   Document
//     u8   channels: 1 + (v mod 4)
//     u8   what each channel shows, two bits per channel from the low bits: 1 + i the i-th
//          function of hostkit::kFunctions (1 RMS, 2 Noise), 0 and the rest nothing (channel 1
//          always shows nothing, so that a raw source exists)
//          then per channel two double codes: the offset and the scale of its scaling
//     u8   stretches: 1 + (v mod 3); per stretch:
//            u8   sample interval, a double code; a stretch reports it whatever it is
//            u16  samples per channel: 1 + (v mod 512) below 0x8000, else 1 + (v mod 32767),
//                 so that most inputs are short and any block length can be had
//            u16  block length: 1 + (v mod 32767), raised where the stretch's blocks times
//                 its length would pass kMostBlockSamples: a computed block can read a window
//                 over the whole stretch, and a call that prepares a chain computes every block
//                 of its source, so that product bounds the work of one input
//            u8   pattern length: 1 + (v mod 16), then that many sample codes per channel:
//                 sample i of a channel is the code i mod length of its pattern
//     u8   sample interval of block -1 (sampling), a double code
//     u16  sampling buffer length: 1 + (v mod 2048)
//   Calls, at most kMaxCalls, each a u8 kind (mod 6) and its fields:
//     0 setting    u8 function channel, u16 code (8190 + (v mod 14)), u8 value kind (mod 3):
//                  a signed 16-bit value (u16), a flag (u8) or a double (a double code)
//     1 request    u8 function channel, u8 block (1 + (v mod blocks)), u16 start and u16 end
//                  (each v mod (block length + 1)), u8 flags: bit 0 trailing alignment, bit 1
//                  the whole block through the host's computed data (chains prepared)
//     2 sampling   u8 function channel, u8 event code 100 + (v mod 4) (103 is no event)
//     3 run        u8 function channel, u16 previous and u16 newest (each v mod buffer
//                  length), u8 sample code written at every new index of every raw buffer
//     4 question   u8 function channel, u8 which (mod 6: name, channel information, has data,
//                  units, uses channel, source title), s16 block or channel, s16 kind
//     5 selector   u8 (v mod 24) - 2: a selector outside 6..17 with a parameter block of zeros
//
// Double codes: v < 16 picks kDoubles[v] (0, negative, tiny, subnormal, huge, NaN, infinities
// and ordinary values); otherwise (v - 128) / 64. Sample codes: v >= 240 picks kFloats[v - 240]
// (NaN, infinities, subnormals, huge, zeros); otherwise (v - 120) / 8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "hostkit/document.h"
#include "hostkit/function.h"
#include "hostkit/setting_router.h"

namespace fuzz {

constexpr int kMaxCalls = 48;
constexpr int64_t kMostBlockSamples = int64_t(2048) * 2048;
// A stretch of n samples then has at most min(n, 2048 * 2048 / n + 1) blocks, 2049 at most.
static_assert(3 * 2049 <= hostkit::Document::kMaxBlocks, "three stretches fit in the host");

struct ChannelPlan {
  bool showsFunction = false;
  hostkit::Function function = hostkit::Function::RMS;
  double offset = 0;
  double scale = 1;
};

struct StretchPlan {
  double interval = 0.001;
  int32_t blockLength = 1;
  std::vector<std::vector<float>> samples;  // per channel
};

enum class CallKind { Setting, Request, Sampling, Run, Question, Selector };

struct Call {
  CallKind kind = CallKind::Selector;
  int channel = 0;  // index among the function channels
  uint16_t code = 0;
  hostkit::SettingValue value = int16_t(0);
  int block = 0;  // index among the blocks, from 0
  uint16_t start = 0;
  uint16_t end = 0;
  bool trailing = false;
  bool throughHost = false;
  int16_t eventCode = 0;
  uint16_t previous = 0;
  uint16_t newest = 0;
  float sample = 0;
  int which = 0;
  int16_t other = 0;
  int16_t otherKind = 0;
  int16_t selector = 0;
};

struct EntryInput {
  std::vector<ChannelPlan> channels;
  std::vector<StretchPlan> stretches;
  double samplingInterval = 0.001;
  int16_t bufferLength = 1;
  std::vector<Call> calls;
};

EntryInput DecodeEntryInput(const uint8_t* data, size_t size);

}  // namespace fuzz
