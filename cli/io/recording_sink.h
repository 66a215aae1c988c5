// An output recording written as its samples become known: the layout first (channels of one
// rate, the stretches with their onsets and lengths), then the samples of every channel, stretch
// by stretch, in order. finish() checks that everything reached the file; the caller renames the
// file into place only after every output of a run has finished.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "io/formats.h"
#include "io/recording_source.h"

namespace modhost {

class RecordingSink {
 public:
  virtual ~RecordingSink() = default;

  // The next samples of every channel of `stretch`: channels[c] continues channel c, and every
  // span has the same length. Stretches come in order; each is filled to its length before the
  // next one begins.
  virtual void append(size_t stretch, std::span<const std::span<const float>> channels) = 0;
  // Completes the file once every stretch is full. Answers notes for the user about what the
  // format could not hold exactly. Throws CliError naming the destination when anything failed.
  virtual std::vector<std::string> finish() = 0;
};

// A sink writing `format` at `path` (a temporary file); messages name `destination`.
std::unique_ptr<RecordingSink> CreateRecordingSink(OutputFormat format, const std::string& path,
                                                   const std::string& destination,
                                                   const RecordingLayout& layout);

}  // namespace modhost
