// A sink that keeps what it is given in memory, for callers that want a whole Recording (the
// pictures, tests, in-memory callers).
#pragma once

#include <span>
#include <string>
#include <vector>

#include "io/recording.h"
#include "io/recording_sink.h"

namespace modhost {

class CollectingSink : public RecordingSink {
 public:
  explicit CollectingSink(const RecordingLayout& layout);
  void append(size_t stretch, std::span<const std::span<const float>> channels) override;
  std::vector<std::string> finish() override { return {}; }
  // What was appended, handed over.
  Recording take() { return std::move(recording_); }

 private:
  Recording recording_;
};

}  // namespace modhost
