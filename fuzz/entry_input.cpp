/*
 * Turns a string of bytes into an EntryInput: channels first, then stretches of samples, then the
 * sampling settings, and what remains becomes calls, up to kMaxCalls. Reader hands the bytes out
 * in order and gives zeros once they run out, so short input still decodes. Values are brought
 * into range by remainders instead of being rejected. The order of the reads is the input format:
 * adding, removing or moving one changes what all later bytes mean.
 */
#include "entry_input.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "hostkit/document.h"

namespace fuzz {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
// Picked by index from the bytes 0 to 15 in Reader::real, so reordering the table changes what
// existing inputs mean.
constexpr double kDoubles[16] = {0.0,    -0.001,
                                 1e-300, std::numeric_limits<double>::denorm_min(),
                                 1e300,  std::numeric_limits<double>::quiet_NaN(),
                                 kInf,   -kInf,
                                 0.001,  0.0005,
                                 0.01,   1.0,
                                 -1.0,   1e-5,
                                 3600.0, 40000.0};

constexpr float kFloatInf = std::numeric_limits<float>::infinity();
constexpr float kFloats[16] = {std::numeric_limits<float>::quiet_NaN(),
                               kFloatInf,
                               -kFloatInf,
                               std::numeric_limits<float>::denorm_min(),
                               -1e-40f,
                               3.4e38f,
                               -3.4e38f,
                               0.0f,
                               -0.0f,
                               1e30f,
                               -1e30f,
                               std::numeric_limits<float>::min(),
                               1e-20f,
                               65504.0f,
                               -2.5f,
                               1e10f};

class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t u8() { return at_ < size_ ? data_[at_++] : 0; }
  uint16_t u16() {
    // Read in a statement of its own because the operands of | have no fixed order of evaluation.
    // The bytes 0x34, 0x12 give 0x1234.
    const uint16_t low = u8();
    return uint16_t(low | uint16_t(u8()) << 8);
  }
  double real() {
    const uint8_t v = u8();
    // Bytes from 16 up give steps of 1/64: 16 is -1.75, 128 is 0 and 255 is 1.984375.
    return v < 16 ? kDoubles[v] : (double(v) - 128.0) / 64.0;
  }
  float sample() {
    const uint8_t v = u8();
    // Bytes 0 to 239 give -15 to 14.875 in steps of 1/8; the top 16 pick the special values.
    return v >= 240 ? kFloats[v - 240] : (float(v) - 120.0f) / 8.0f;
  }
  bool done() const { return at_ >= size_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// The first byte chooses the kind, and each kind then reads its own number of bytes. A call begun
// on the last bytes gets zeros for the rest.
Call DecodeCall(Reader& in) {
  Call call;
  call.kind = CallKind(in.u8() % 6);
  switch (call.kind) {
    case CallKind::Setting:
      call.channel = in.u8();
      // Gives codes from 8190 to 8203.
      call.code = uint16_t(8190 + in.u16() % 14);
      switch (in.u8() % 3) {
        case 0:
          call.value = int16_t(in.u16());
          break;
        case 1:
          call.value = in.u8() != 0;
          break;
        default:
          call.value = in.real();
          break;
      }
      break;
    case CallKind::Request: {
      call.channel = in.u8();
      call.block = in.u8();
      // Start and end are read independently, so the end may come before the start.
      call.start = in.u16();
      call.end = in.u16();
      const uint8_t flags = in.u8();
      call.trailing = flags & 1;
      call.throughHost = flags & 2;
      break;
    }
    case CallKind::Sampling:
      call.channel = in.u8();
      call.eventCode = int16_t(100 + in.u8() % 4);
      break;
    case CallKind::Run:
      call.channel = in.u8();
      call.previous = in.u16();
      call.newest = in.u16();
      call.sample = in.sample();
      break;
    case CallKind::Question:
      call.channel = in.u8();
      call.which = in.u8() % 6;
      call.other = int16_t(in.u16());
      call.otherKind = int16_t(in.u16());
      break;
    case CallKind::Selector:
      // Gives selectors from -2 to 21.
      call.selector = int16_t(in.u8() % 24 - 2);
      break;
  }
  return call;
}

}  // namespace

static_assert(hostkit::kFunctionCount <= 3, "two bits of a channel name its function");

EntryInput DecodeEntryInput(const uint8_t* data, size_t size) {
  Reader in(data, size);
  EntryInput input;
  input.channels.resize(1 + in.u8() % 4);
  // Two bits per channel, so one byte serves the maximum of four.
  const uint8_t shows = in.u8();
  for (size_t c = 0; c < input.channels.size(); ++c) {
    const size_t what = (shows >> (2 * c)) & 3;
    // Channel 0 never shows a function. For the others 0 means none: a byte of 8 gives channel 1
    // the value 2, which picks kFunctions[1] if there are that many.
    input.channels[c].showsFunction = c > 0 && what >= 1 && what <= hostkit::kFunctionCount;
    if (input.channels[c].showsFunction) input.channels[c].function = hostkit::kFunctions[what - 1];
    input.channels[c].offset = in.real();
    input.channels[c].scale = in.real();
  }
  input.stretches.resize(1 + in.u8() % 3);
  for (StretchPlan& stretch : input.stretches) {
    stretch.interval = in.real();
    const uint16_t count = in.u16();
    // Half of the counts give short stretches of 1 to 512 samples, the other half lengths up to
    // 32767.
    const int32_t length = 1 + (count < 0x8000 ? count % 512 : count % 32767);
    // Rounded up, this is the smallest block length that keeps length * length / blockLength
    // within kMostBlockSamples; the next line raises shorter ones to it.
    const int64_t shortest = (int64_t(length) * length + kMostBlockSamples - 1) / kMostBlockSamples;
    stretch.blockLength = std::max<int32_t>(1 + in.u16() % 32767, int32_t(shortest));
    // Up to 16 sample codes repeat over the whole channel, so a few bytes fill a long one: 3 codes
    // over 5 samples run 0, 1, 2, 0, 1.
    const int pattern = 1 + in.u8() % 16;
    for (size_t c = 0; c < input.channels.size(); ++c) {
      std::vector<float> codes;
      for (int i = 0; i < pattern; ++i) codes.push_back(in.sample());
      std::vector<float>& samples = stretch.samples.emplace_back();
      for (int32_t i = 0; i < length; ++i) samples.push_back(codes[size_t(i % pattern)]);
    }
  }
  input.samplingInterval = in.real();
  input.bufferLength = int16_t(1 + in.u16() % 2048);
  while (!in.done() && int(input.calls.size()) < kMaxCalls) input.calls.push_back(DecodeCall(in));
  return input;
}

}  // namespace fuzz
