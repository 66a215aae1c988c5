// A recording opened for reading by position. What it holds (channels, stretches with their
// onsets and lengths, who and when it was recorded) is known as soon as it is open; samples are
// decoded only when asked for, one channel over one range of one stretch at a time, so that a
// computation decodes only the channels it reads and memory does not grow with the recording.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "io/formats.h"
#include "io/recording.h"

namespace modhost {

struct SourceStretch {
  double onset = 0;              // seconds from the start of the recording
  std::vector<int64_t> lengths;  // lengths[c]: the samples of channel c in this stretch
};

// The shape of a recording without its samples.
struct RecordingLayout {
  std::vector<RecordingChannel> channels;
  std::vector<SourceStretch> stretches;
  RecordingIdentity identity;
};

// A document numbers its blocks with signed 16-bit numbers and every stretch takes a block at
// least, so a recording of more stretches cannot be computed; readers refuse it as they meet it,
// before its layout fills memory.
constexpr size_t kMaxStretches = 32767;

class RecordingSource {
 public:
  virtual ~RecordingSource() = default;

  virtual const RecordingLayout& layout() const = 0;
  // What the reader noticed that the user should be told (a gap in a continuous file, values
  // that are NaN or infinite, a header field read another way), one sentence each.
  virtual const std::vector<std::string>& notes() const = 0;

  // Samples [first, first + out.size()) of `channel` in `stretch`, exactly as ReadRecording
  // gives them. The range lies inside the stretch. Throws CliError naming the file and the
  // problem. One call at a time.
  virtual void read(size_t stretch, size_t channel, int64_t first, std::span<float> out) = 0;
};

// Opens any supported recording for reading by position. Throws CliError naming the file and
// the problem.
std::unique_ptr<RecordingSource> OpenRecording(const std::string& path, const ReadOptions& options);

// Every sample of the source, for the commands that want the whole recording at once. Throws
// CliError naming the file when memory does not suffice.
Recording ReadWhole(RecordingSource& source, const std::string& path);

// A source over a recording already in memory (for tests, and for callers that hold samples).
std::unique_ptr<RecordingSource> MemorySource(Recording recording);

// The layout of a recording in memory.
RecordingLayout LayoutOf(const Recording& recording);

}  // namespace modhost
