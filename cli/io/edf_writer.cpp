// EDF+ files written as their samples come: EDF+C for one stretch, EDF+D for several, each
// record placed by its time-keeping annotation. The header's physical ranges need every
// sample, so the samples wait in a spool beside the output, and finish() writes the file.
// When worker processes make the channels, each keeps and writes its own channels' slices of
// the records, and this process writes the header from the ranges they answer.
#include <cstring>
#include <memory>
#include <optional>

#include "cli_error.h"
#include "io/edf_columns.h"
#include "io/edf_file_plan.h"
#include "io/edf_formats.h"
#include "io/placed_file.h"

namespace modhost {

namespace {

// A worker's channels: written into the file by the worker, answered as their ranges.
class EdfPart : public SinkPart {
 public:
  EdfPart(const EdfFilePlan& plan, const RecordingLayout& layout, ChannelRange range,
          const std::string& path, const std::string& destination, bool annotations)
      : plan_(plan),
        range_(range),
        path_(path),
        destination_(destination),
        columns_(plan_, layout, range, path, destination, annotations) {}

  void append(size_t stretch, std::span<const std::span<const float>> channels) override {
    columns_.append(stretch, channels);
  }

  std::string finish() override {
    columns_.checkComplete();
    std::vector<EdfSignalPlan> signals = plan_.signals;
    for (size_t c = 0; c < range_.count; ++c) {
      signals[range_.first + c].setRange(columns_.lows()[c], columns_.highs()[c]);
    }
    PlacedFile file(path_, destination_, ThroughMapping{plan_.fileBytes()});
    columns_.write(signals, file);
    file.close();
    std::string answer;
    for (size_t c = 0; c < range_.count; ++c) {
      const float extremes[2] = {columns_.lows()[c], columns_.highs()[c]};
      answer.append(reinterpret_cast<const char*>(extremes), sizeof extremes);
    }
    return answer;
  }

 private:
  EdfFilePlan plan_;
  ChannelRange range_;
  std::string path_;
  std::string destination_;
  EdfColumns columns_;
};

class EdfSink : public RecordingSink {
 public:
  EdfSink(const std::string& path, const std::string& destination, const RecordingLayout& layout)
      : path_(path),
        destination_(destination),
        layout_(layout),
        order_(layout, destination),
        plan_(PlanEdfFile(layout, destination)),
        low_(layout.channels.size(), INFINITY),
        high_(layout.channels.size(), -INFINITY) {
    columns_.emplace(plan_, layout_, ChannelRange{0, layout.channels.size()}, path, destination,
                     true);
  }

  void append(size_t stretch, std::span<const std::span<const float>> channels) override {
    if (!columns_) throw CliError(destination_ + ": its samples are written by the workers");
    columns_->append(stretch, channels);
  }

  bool shareWriting(const std::vector<ChannelRange>& ranges) override {
    columns_.reset();
    ranges_ = ranges;
    answered_.assign(ranges.size(), false);
    file_.emplace(path_, destination_, true);
    file_->reserveRoom(plan_.fileBytes());
    return false;
  }

  std::unique_ptr<SinkPart> workerPart(size_t w) override {
    const ChannelRange range = ranges_.at(w);
    if (range.count == 0) return nullptr;
    const bool last = range.first + range.count == layout_.channels.size();
    return std::make_unique<EdfPart>(plan_, layout_, range, path_, destination_, last);
  }

  void takeWorkerPart(size_t w, std::string_view answer) override {
    const ChannelRange range = ranges_.at(w);
    if (answer.size() != range.count * 2 * sizeof(float)) {
      throw CliError(destination_ + ": a worker's answer for the file is garbled");
    }
    for (size_t c = 0; c < range.count; ++c) {
      float extremes[2];
      std::memcpy(extremes, answer.data() + c * sizeof extremes, sizeof extremes);
      low_[range.first + c] = extremes[0];
      high_[range.first + c] = extremes[1];
    }
    answered_[w] = true;
  }

  std::vector<std::string> finish() override {
    if (columns_) {
      columns_->checkComplete();
      low_ = columns_->lows();
      high_ = columns_->highs();
    } else {
      for (size_t w = 0; w < ranges_.size(); ++w) {
        if (ranges_[w].count != 0 && !answered_[w]) {
          throw CliError(destination_ + ": a worker's channels are missing from the file");
        }
      }
    }
    for (size_t c = 0; c < plan_.signals.size(); ++c) plan_.signals[c].setRange(low_[c], high_[c]);
    if (!file_) file_.emplace(path_, destination_, true);
    const std::string header = EdfHeaderBytes(plan_);
    std::memcpy(file_->reserve(0, header.size()), header.data(), header.size());
    file_->commit(header.size());
    if (columns_) columns_->write(plan_.signals, *file_);
    file_->close(plan_.fileBytes());
    file_.reset();
    columns_.reset();
    return plan_.notes;
  }

 private:
  std::string path_;
  std::string destination_;
  RecordingLayout layout_;
  SinkOrder order_;  // checks the layout before anything else
  EdfFilePlan plan_;
  std::vector<float> low_;
  std::vector<float> high_;
  std::optional<EdfColumns> columns_;  // every channel, when this process takes the samples
  std::vector<ChannelRange> ranges_;   // each worker's channels, when they write them
  std::vector<bool> answered_;
  std::optional<PlacedFile> file_;
};

}  // namespace

std::unique_ptr<RecordingSink> CreateEdfSink(const std::string& path,
                                             const std::string& destination,
                                             const RecordingLayout& layout) {
  return std::make_unique<EdfSink>(path, destination, layout);
}

}  // namespace modhost
