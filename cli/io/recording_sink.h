// An output recording written as its samples become known: the layout first (channels of one
// rate, the stretches with their onsets and lengths), then the samples of every channel, stretch
// by stretch, in order. finish() checks that everything reached the file; the caller renames the
// file into place only after every output of a run has finished.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "io/formats.h"
#include "io/recording_source.h"

namespace modhost {

// Channels [first, first + count) of those a sink takes.
struct ChannelRange {
  size_t first = 0;
  size_t count = 0;
};

// The share of a sink's writing that a worker process does: it takes the samples of one range
// of the sink's channels, and then writes its share of the file from that process.
class SinkPart {
 public:
  virtual ~SinkPart() = default;
  // As RecordingSink::append, with the channels of the range only.
  virtual void append(size_t stretch, std::span<const std::span<const float>> channels) = 0;
  // Once every sample is appended: what the sink, and the other workers' parts, need to know
  // of this part's samples.
  virtual std::string summary() = 0;
  // Writes this worker's share of the file, given every worker's summary (in the workers'
  // order). Throws CliError naming the destination when anything failed.
  virtual void write(const std::vector<std::string>& summaries) = 0;
};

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

  // Writing shared with worker processes, worker w making the channels of ranges[w] (together,
  // in order, every channel). Called before the workers start; answers whether this process
  // still takes every sample through append(). A sink that cannot share takes them all here.
  virtual bool shareWriting([[maybe_unused]] const std::vector<ChannelRange>& ranges) {
    return true;
  }
  // In worker w, once it runs: its part of the writing (every worker has one when the sink
  // shares its writing), or null when it does not.
  virtual std::unique_ptr<SinkPart> workerPart([[maybe_unused]] size_t w) { return nullptr; }
  // In this process, before finish(): the summary of worker w's part.
  virtual void takeWorkerPart([[maybe_unused]] size_t w,
                              [[maybe_unused]] std::string_view summary) {}
};

// A sink writing `format` at `path` (a temporary file); messages name `destination`.
std::unique_ptr<RecordingSink> CreateRecordingSink(OutputFormat format, const std::string& path,
                                                   const std::string& destination,
                                                   const RecordingLayout& layout);

}  // namespace modhost
