/*
 * Reads a recording into memory, stretch by stretch and channel by channel, through the source's
 * positional reads. Each channel's vector gets its full length first and is then filled in pieces.
 */
#include <new>

#include "cli_error.h"
#include "engine/abort_request.h"
#include "io/recording_source.h"

namespace modhost {

namespace {

// Samples read in one call, so that a stop is seen while a long channel is read.
constexpr size_t kPieceSamples = size_t(1) << 20;

}  // namespace

Recording ReadWhole(RecordingSource& source, const std::string& path) {
  const RecordingLayout& layout = source.layout();
  Recording recording{layout.channels, {}, layout.identity};
  // Totalled before the try block so that the out-of-memory message can tell the size.
  int64_t samples = 0;
  for (const SourceStretch& shape : layout.stretches) {
    for (int64_t length : shape.lengths) samples += length;
  }
  try {
    for (size_t s = 0; s < layout.stretches.size(); ++s) {
      const SourceStretch& shape = layout.stretches[s];
      RecordingStretch& stretch = recording.stretches.emplace_back();
      stretch.onset = shape.onset;
      for (size_t c = 0; c < shape.lengths.size(); ++c) {
        std::vector<float>& channel = stretch.samples.emplace_back(size_t(shape.lengths[c]));
        // A channel of 2500000 samples takes reads of 1048576, 1048576 and 402848; an empty
        // channel takes none.
        for (size_t first = 0; first < channel.size(); first += kPieceSamples) {
          StopIfAborted();
          const size_t count = std::min(kPieceSamples, channel.size() - first);
          source.read(s, c, int64_t(first), {channel.data() + first, count});
        }
      }
    }
  } catch (const std::bad_alloc&) {
    // Reports what was asked for in place of a bare allocation failure; the partly filled
    // recording is freed by unwinding.
    throw CliError(path + ": not enough memory to hold the whole recording (" +
                   std::to_string(samples) + " samples)");
  }
  return recording;
}

}  // namespace modhost
