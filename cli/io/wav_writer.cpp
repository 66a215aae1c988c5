// 32-bit float WAV written as its samples come. The sizes are known from the layout, so the
// header is written first and complete: a fmt chunk with its extension (as every format but
// PCM has), a fact chunk with the frame count, then the data chunk.
#include <endian.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>

#include "cli_error.h"
#include "count_text.h"
#include "engine/abort_request.h"
#include "io/output_stream.h"
#include "io/sink_order.h"
#include "io/wav_format.h"

namespace modhost {

namespace {

constexpr uint16_t kIeeeFloat = 3;

#pragma pack(push, 1)
// Packed because the struct is written to the file byte for byte. With normal alignment, factBytes
// would move from offset 42 to 44 and everything after it would shift.
struct FloatWavHeader {
  char riff[4];
  uint32_t riffBytes;  // the bytes after this field
  char wave[4];
  char fmt[4];
  // Counts from formatTag at offset 20 to the end of extensionBytes at 38.
  uint32_t fmtBytes;  // 18
  uint16_t formatTag;
  uint16_t channels;
  uint32_t framesPerSecond;
  uint32_t bytesPerSecond;
  uint16_t bytesPerFrame;
  uint16_t bitsPerSample;
  uint16_t extensionBytes;  // 0
  char fact[4];
  uint32_t factBytes;  // 4
  uint32_t frames;
  char data[4];
  uint32_t dataBytes;
};
#pragma pack(pop)
// A field added, moved or resized in the header fails to compile here instead of producing
// unreadable files.
static_assert(offsetof(FloatWavHeader, riffBytes) == 4);
static_assert(offsetof(FloatWavHeader, fmt) == 12);
static_assert(offsetof(FloatWavHeader, formatTag) == 20);
static_assert(offsetof(FloatWavHeader, channels) == 22);
static_assert(offsetof(FloatWavHeader, framesPerSecond) == 24);
static_assert(offsetof(FloatWavHeader, bytesPerSecond) == 28);
static_assert(offsetof(FloatWavHeader, bytesPerFrame) == 32);
static_assert(offsetof(FloatWavHeader, bitsPerSample) == 34);
static_assert(offsetof(FloatWavHeader, extensionBytes) == 36);
static_assert(offsetof(FloatWavHeader, fact) == 38);
static_assert(offsetof(FloatWavHeader, frames) == 46);
static_assert(offsetof(FloatWavHeader, data) == 50);
static_assert(offsetof(FloatWavHeader, dataBytes) == 54);
static_assert(sizeof(FloatWavHeader) == 58);
// The header fields go through htole16 and htole32, but append() copies floats without swapping
// bytes, so a big-endian build would write wrong samples.
static_assert(__BYTE_ORDER == __LITTLE_ENDIAN, "samples are copied as WAV stores them");

// Frames interleaved into the stream's buffer, this many at a time.
constexpr size_t kFramesPerPiece = 16384;

// The constructor writes the whole header, append() adds interleaved samples, and finish() checks
// and closes. Nothing goes back to correct the header, so the samples appended must add up to the
// length the layout gave.
class WavSink : public RecordingSink {
 public:
  // Writable() runs while order_ is being initialized, so the body can take the first channel and
  // narrow the sizes to the header's fields without checking again.
  WavSink(const std::string& path, const std::string& destination, const RecordingLayout& layout)
      : order_(Writable(layout, destination), destination), out_(path, destination) {
    const double rate = layout.channels.front().rate;
    const uint64_t channels = layout.channels.size();
    const uint64_t frames = uint64_t(order_.length(0));
    // A multiple of 4, so the data chunk is always even and needs no padding byte. For 2 channels
    // of 1000 frames it is 8000, and riffBytes becomes 58 - 8 + 8000 = 8050.
    const uint64_t dataBytes = frames * channels * 4;
    FloatWavHeader header{};
    std::memcpy(header.riff, "RIFF", 4);
    header.riffBytes = htole32(uint32_t(sizeof header - 8 + dataBytes));
    std::memcpy(header.wave, "WAVE", 4);
    std::memcpy(header.fmt, "fmt ", 4);
    header.fmtBytes = htole32(18);
    header.formatTag = htole16(kIeeeFloat);
    header.channels = htole16(uint16_t(channels));
    header.framesPerSecond = htole32(uint32_t(rate));
    // Multiplied in 64 bits and then narrowed; Writable() has refused products that 32 bits cannot
    // hold.
    header.bytesPerSecond = htole32(uint32_t(uint64_t(rate) * channels * 4));
    header.bytesPerFrame = htole16(uint16_t(channels * 4));
    header.bitsPerSample = htole16(32);
    header.extensionBytes = 0;
    std::memcpy(header.fact, "fact", 4);
    header.factBytes = htole32(4);
    header.frames = htole32(uint32_t(frames));
    std::memcpy(header.data, "data", 4);
    header.dataBytes = htole32(uint32_t(dataBytes));
    out_.write(std::string_view(reinterpret_cast<const char*>(&header), sizeof header));
  }

  // Turns one span per channel into interleaved frames. The first channel's length is used for all
  // of them, so each span must hold at least that many samples.
  void append(size_t stretch, std::span<const std::span<const float>> channels) override {
    order_.take(stretch, channels);
    const size_t width = channels.size();
    const size_t length = channels.front().size();
    // 40000 frames go out as pieces of 16384, 16384 and 7232; an empty append writes nothing.
    for (size_t first = 0; first < length; first += kFramesPerPiece) {
      // Asked once per piece, so that a long append can still be interrupted partway.
      StopIfAborted();
      const size_t frames = std::min(kFramesPerPiece, length - first);
      // The header's 58 bytes leave the samples unaligned: each is copied as bytes.
      char* const to = out_.reserve(frames * width * sizeof(float));
      // Going channel by channel reads each source in sequence and writes with a stride of one
      // frame. With 2 channels, frame 3 of the second lands at byte (3 * 2 + 1) * 4 = 28 of the
      // piece.
      for (size_t c = 0; c < width; ++c) {
        const float* from = channels[c].data() + first;
        for (size_t i = 0; i < frames; ++i) {
          std::memcpy(to + (i * width + c) * sizeof(float), from + i, sizeof(float));
        }
      }
      // The size matches the reservation exactly, and the loops above have filled every byte of
      // it.
      out_.commit(frames * width * sizeof(float));
    }
  }

  // Completeness is checked before closing because the header has already promised the full frame
  // count.
  std::vector<std::string> finish() override {
    order_.checkComplete();
    out_.close();
    return {};
  }

 private:
  // The layout, when WAV can hold it (CliError otherwise).
  static const RecordingLayout& Writable(const RecordingLayout& layout,
                                         const std::string& destination) {
    if (layout.stretches.size() != 1) {
      throw CliError(destination + ": WAV holds one stretch, and this output has " +
                     CountText(layout.stretches.size(), "stretch", "stretches") +
                     " (write .edf or .csv, or give --gaps split)");
    }
    // Must come before the rate checks, which take the first channel.
    if (layout.channels.empty()) throw CliError(destination + ": no channels to write");
    // The header's bytes per frame is a 16-bit field: at most 16383 floats of 4 bytes.
    if (layout.channels.size() > 16383) {
      // 16383 channels give 65532 bytes per frame; one more would give 65536, which wraps to 0 in
      // the field.
      throw CliError(destination + ": WAV holds at most 16383 channels of 32-bit floats");
    }
    const double rate = layout.channels.front().rate;
    // The comparison is exact, with no tolerance. It includes the first channel itself, so a NaN
    // rate is refused here, being unequal even to itself.
    for (const RecordingChannel& channel : layout.channels) {
      if (channel.rate != rate) {
        throw CliError(destination + ": the channels of a WAV file share one rate");
      }
    }
    // An infinite rate equals its own rounding, so it is the upper bound that refuses it. Past
    // this check, converting the rate to an integer loses nothing.
    if (rate != std::round(rate) || rate < 1 || rate > 2147483647.0) {
      throw CliError(destination + ": WAV needs a whole number of samples per second, not " +
                     std::to_string(rate));
    }
    const uint64_t channels = layout.channels.size();
    // At 48000 samples per second, 16383 channels need 3145536000 bytes per second and fit; at
    // 96000 they do not.
    if (uint64_t(rate) * channels * 4 > 0xFFFFFFFFull) {
      throw CliError(destination + ": WAV holds at most 4 GB per second; write .edf or .csv");
    }
    const uint64_t lengths =
        layout.stretches[0].lengths.empty() ? 0 : layout.stretches[0].lengths[0];
    const uint64_t dataBytes = lengths * channels * 4;
    // The RIFF size is the tighter limit, as it counts 50 header bytes besides the samples. That
    // leaves 4294967245 bytes, or 1073741811 frames of one channel.
    if (dataBytes > 0xFFFFFFFFull - (sizeof(FloatWavHeader) - 8)) {
      throw CliError(destination + ": " + std::to_string(dataBytes) +
                     " bytes of samples are more than a WAV file holds (4 GB); write .edf or .csv");
    }
    return layout;
  }

  // Declared before out_ and so initialized first: a layout that WAV cannot hold throws before the
  // output stream is constructed.
  SinkOrder order_;
  OutputStream out_;
};

}  // namespace

// A layout that WAV cannot hold is reported as a CliError from this call, not by a null result or
// a later append.
std::unique_ptr<RecordingSink> CreateWavSink(const std::string& path,
                                             const std::string& destination,
                                             const RecordingLayout& layout) {
  return std::make_unique<WavSink>(path, destination, layout);
}

}  // namespace modhost
