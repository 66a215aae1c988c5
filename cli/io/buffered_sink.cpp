/*
 * Holds a whole recording in memory and writes it in one go: the constructor lays out empty
 * stretches, append() grows their channels, and finish() checks that all are full before it passes
 * the recording to WriteRecording. Stretches may be filled in any order and in pieces of any size,
 * because only the totals are compared with the layout.
 */
#include <utility>

#include "cli_error.h"
#include "io/recording_sink.h"

namespace modhost {

namespace {

// Gathers the samples and writes the whole recording when it is complete.
class BufferedSink : public RecordingSink {
 public:
  BufferedSink(OutputFormat format, std::string path, std::string destination,
               const RecordingLayout& layout)
      : format_(format), path_(std::move(path)), destination_(std::move(destination)) {
    recording_.channels = layout.channels;
    recording_.identity = layout.identity;
    for (const SourceStretch& stretch : layout.stretches) {
      RecordingStretch gathered{stretch.onset, {}};
      gathered.samples.resize(layout.channels.size());
      for (size_t c = 0; c < layout.channels.size(); ++c) {
        // at() throws when a stretch lists fewer lengths than there are channels, so the later
        // unchecked lengths_[s][c] stays in range.
        gathered.samples[c].reserve(size_t(stretch.lengths.at(c)));
      }
      recording_.stretches.push_back(std::move(gathered));
      lengths_.push_back(stretch.lengths);
    }
  }

  void append(size_t stretch, std::span<const std::span<const float>> channels) override {
    if (stretch >= recording_.stretches.size() || channels.size() != recording_.channels.size()) {
      throw CliError(destination_ + ": samples for a stretch or channel the output does not have");
    }
    for (size_t c = 0; c < channels.size(); ++c) {
      std::vector<float>& samples = recording_.stretches[stretch].samples[c];
      // Tested before the insert, so a channel never grows past its length: with 900 of 1000
      // samples held, 100 more fit and 101 are refused.
      if (int64_t(samples.size() + channels[c].size()) > lengths_[stretch][c]) {
        throw CliError(destination_ + ": more samples than stretch " + std::to_string(stretch + 1) +
                       " holds");
      }
      samples.insert(samples.end(), channels[c].begin(), channels[c].end());
    }
  }

  std::vector<std::string> finish() override {
    for (size_t s = 0; s < recording_.stretches.size(); ++s) {
      for (size_t c = 0; c < recording_.channels.size(); ++c) {
        // append() has already ruled out too many samples, so a difference here means too few. A
        // channel of length zero passes without any append().
        if (int64_t(recording_.stretches[s].samples[c].size()) != lengths_[s][c]) {
          throw CliError(destination_ + ": stretch " + std::to_string(s + 1) +
                         " was not filled before the output was finished");
        }
      }
    }
    return WriteRecording(recording_, format_, path_);
  }

 private:
  OutputFormat format_;
  std::string path_;
  std::string destination_;
  Recording recording_;
  std::vector<std::vector<int64_t>> lengths_;
};

}  // namespace

std::unique_ptr<RecordingSink> CreateRecordingSink(OutputFormat format, const std::string& path,
                                                   const std::string& destination,
                                                   const RecordingLayout& layout) {
  return std::make_unique<BufferedSink>(format, path, destination, layout);
}

}  // namespace modhost
