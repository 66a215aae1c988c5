// The order in which a sink takes samples: the stretches of its layout one after the other,
// each filled to its length before the next begins, every channel by the same count at a time.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "io/recording_source.h"

namespace modhost {

class SinkOrder {
 public:
  // Every channel of a stretch must have one length (CliError naming the destination).
  SinkOrder(const RecordingLayout& layout, std::string destination);

  // Checks the next samples against the layout and counts them; CliError when they come out of
  // order or overfill their stretch.
  void take(size_t stretch, std::span<const std::span<const float>> channels);
  // CliError unless every stretch is full.
  void checkComplete() const;

  size_t stretches() const { return lengths_.size(); }
  int64_t length(size_t stretch) const { return lengths_[stretch]; }
  // The samples per channel of all stretches before `stretch`.
  int64_t before(size_t stretch) const { return starts_[stretch]; }

 private:
  std::string destination_;
  size_t channels_;
  std::vector<int64_t> lengths_;  // per stretch, the length of each of its channels
  std::vector<int64_t> starts_;
  size_t current_ = 0;
  int64_t filled_ = 0;  // samples of the current stretch taken so far
};

}  // namespace modhost
