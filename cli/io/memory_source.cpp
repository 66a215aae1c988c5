/*
 * Lets a recording already in memory be used wherever a RecordingSource is expected. The source
 * takes ownership of the recording, works out its layout once, and answers reads by copying
 * samples out.
 */
#include <algorithm>
#include <utility>

#include "cli_error.h"
#include "io/recording_source.h"

namespace modhost {

namespace {

class InMemorySource : public RecordingSource {
 public:
  // layout_ is computed from the member, not from the moved-from parameter, so recording_ must
  // stay declared before it.
  explicit InMemorySource(Recording recording)
      : recording_(std::move(recording)), layout_(LayoutOf(recording_)) {}

  const RecordingLayout& layout() const override { return layout_; }
  const std::vector<std::string>& notes() const override { return notes_; }

  void read(size_t stretch, size_t channel, int64_t first, std::span<float> out) override {
    const std::vector<float>& samples = recording_.stretches.at(stretch).samples.at(channel);
    // The sign is tested before the cast, which would turn a negative start into a huge one. Of
    // 100 samples, 10 from 90 pass and 11 are refused.
    if (first < 0 || size_t(first) + out.size() > samples.size()) {
      throw CliError("samples " + std::to_string(first) + " to " +
                     std::to_string(first + int64_t(out.size())) + " are outside stretch " +
                     std::to_string(stretch + 1) + " of channel " + std::to_string(channel + 1));
    }
    std::copy_n(samples.begin() + first, out.size(), out.begin());
  }

 private:
  Recording recording_;
  RecordingLayout layout_;
  std::vector<std::string> notes_;
};

}  // namespace

RecordingLayout LayoutOf(const Recording& recording) {
  RecordingLayout layout{recording.channels, {}, recording.identity};
  for (const RecordingStretch& stretch : recording.stretches) {
    SourceStretch shape{stretch.onset, {}};
    for (size_t c = 0; c < recording.channels.size(); ++c) {
      // A stretch holding fewer channels than the recording gets length 0 for the rest, so lengths
      // has one entry per channel.
      shape.lengths.push_back(c < stretch.samples.size() ? int64_t(stretch.samples[c].size()) : 0);
    }
    layout.stretches.push_back(std::move(shape));
  }
  return layout;
}

std::unique_ptr<RecordingSource> MemorySource(Recording recording) {
  return std::make_unique<InMemorySource>(std::move(recording));
}

}  // namespace modhost
