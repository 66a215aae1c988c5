// EDF+ files written as their samples come: EDF+C for one stretch, EDF+D for several, each
// record placed by its time-keeping annotation. The header's physical ranges need every
// sample, so the samples wait in a spool beside the output, and finish() writes the file.
// When worker processes make the channels, each keeps its own channels in a spool of its own;
// once they all have, each writes a run of whole records, reading every spool, and this
// process writes the header from the ranges they tell.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>

#include "cli_error.h"
#include "io/edf_columns.h"
#include "io/edf_file_plan.h"
#include "io/edf_formats.h"
#include "io/edf_records.h"
#include "io/placed_file.h"

namespace modhost {

namespace {

// Spool files open at once beyond which the workers of another output share one.
constexpr size_t kMostSpools = 64;

// Each channel's lowest and highest sample, as a summary.
std::string ExtremesText(const EdfColumns& columns) {
  std::string text;
  for (size_t c = 0; c < columns.lows().size(); ++c) {
    const float extremes[2] = {columns.lows()[c], columns.highs()[c]};
    text.append(reinterpret_cast<const char*>(extremes), sizeof extremes);
  }
  return text;
}

// The lowest and highest sample of each of `count` channels, from a summary; CliError unless
// it holds them.
std::vector<std::array<float, 2>> ExtremesOf(std::string_view summary, size_t count,
                                             const std::string& destination) {
  std::vector<std::array<float, 2>> extremes(count);
  if (summary.size() != count * sizeof extremes[0]) {
    throw CliError(destination + ": a worker's summary of its channels is garbled");
  }
  if (count != 0) std::memcpy(extremes.data(), summary.data(), summary.size());
  return extremes;
}

// Worker w's part: its channels into its spool, then its run of records, whole.
class EdfPart : public SinkPart {
 public:
  EdfPart(const EdfFilePlan& plan, const RecordingLayout& layout, std::vector<EdfSpool> spools,
          size_t w, const std::string& path, const std::string& destination)
      : plan_(plan),
        spools_(std::move(spools)),
        w_(w),
        path_(path),
        destination_(destination),
        columns_(layout, spools_[w].range, *spools_[w].spool, destination) {
    spools_[w].spool->appendFrom(spools_[w].first);
  }

  void append(size_t stretch, std::span<const std::span<const float>> channels) override {
    columns_.append(stretch, channels);
  }

  std::string summary() override {
    columns_.complete();
    return ExtremesText(columns_);
  }

  void write(const std::vector<std::string>& summaries) override {
    if (summaries.size() != spools_.size()) {
      throw CliError(destination_ + ": a worker's summary of its channels is missing");
    }
    std::vector<EdfSignalPlan> signals = plan_.signals;
    for (size_t k = 0; k < spools_.size(); ++k) {
      const ChannelRange range = spools_[k].range;
      const auto extremes = ExtremesOf(summaries[k], range.count, destination_);
      for (size_t c = 0; c < range.count; ++c) {
        signals[range.first + c].setRange(extremes[c][0], extremes[c][1]);
      }
    }
    const int64_t workers = int64_t(spools_.size());
    const int64_t w = int64_t(w_);
    const int64_t first = plan_.recordCount * w / workers;
    const int64_t end = plan_.recordCount * (w + 1) / workers;
    PlacedFile file(path_, destination_, false);
    WriteEdfRecords(plan_, signals, spools_, first, end, file);
    file.close();
  }

 private:
  const EdfFilePlan& plan_;
  std::vector<EdfSpool> spools_;
  size_t w_;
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
    spool_.emplace(path, destination);
    columns_.emplace(layout_, ChannelRange{0, layout.channels.size()}, *spool_, destination);
  }

  void append(size_t stretch, std::span<const std::span<const float>> channels) override {
    if (!columns_) throw CliError(destination_ + ": its samples are written by the workers");
    // Room for every sample, set aside once this process is known to take them all.
    if (!spoolRoomSet_) {
      spool_->reserveRoom(chunkedFrames() * layout_.channels.size());
      spoolRoomSet_ = true;
    }
    columns_->append(stretch, channels);
  }

  bool shareWriting(const std::vector<ChannelRange>& ranges) override {
    columns_.reset();
    // The spools are made before the workers start, so that every worker's copy of them reads
    // what the others wrote. Each worker has a spool file of its own, so that their writes do
    // not wait for each other; when that many files would be open (many outputs, one per
    // stretch), the workers share this sink's one spool, each in a part of it as many chunks
    // long as the frames need.
    const uint64_t frames = chunkedFrames();
    if (SampleSpool::openSpools() + ranges.size() <= kMostSpools) {
      spool_.reset();
      for (const ChannelRange& range : ranges) {
        spools_.push_back(std::make_unique<SampleSpool>(path_, destination_));
        shared_.push_back({range, spools_.back().get(), 0});
      }
    } else {
      uint64_t first = 0;
      for (const ChannelRange& range : ranges) {
        shared_.push_back({range, &*spool_, first});
        first += frames * range.count;
      }
    }
    summarised_.assign(ranges.size(), false);
    file_.emplace(path_, destination_, true);
    file_->reserveRoom(plan_.fileBytes());
    return false;
  }

  std::unique_ptr<SinkPart> workerPart(size_t w) override {
    return std::make_unique<EdfPart>(plan_, layout_, shared_, w, path_, destination_);
  }

  void takeWorkerPart(size_t w, std::string_view summary) override {
    const ChannelRange range = shared_.at(w).range;
    const auto extremes = ExtremesOf(summary, range.count, destination_);
    for (size_t c = 0; c < range.count; ++c) {
      low_[range.first + c] = extremes[c][0];
      high_[range.first + c] = extremes[c][1];
    }
    summarised_[w] = true;
    // Every worker still holds the spools for its writing, so this process lets go of them
    // now: the last worker to close each frees it, side by side with the others, where this
    // process would free them one after another at the end.
    if (std::find(summarised_.begin(), summarised_.end(), false) == summarised_.end()) {
      for (EdfSpool& spool : shared_) spool.spool = nullptr;
      spools_.clear();
      spool_.reset();
    }
  }

  std::vector<std::string> finish() override {
    if (columns_) {
      columns_->complete();
      low_ = columns_->lows();
      high_ = columns_->highs();
    } else if (std::find(summarised_.begin(), summarised_.end(), false) != summarised_.end()) {
      throw CliError(destination_ + ": a worker's channels are missing from the file");
    }
    for (size_t c = 0; c < plan_.signals.size(); ++c) plan_.signals[c].setRange(low_[c], high_[c]);
    if (!file_) {
      file_.emplace(path_, destination_, true);
      file_->reserveRoom(plan_.fileBytes());
    }
    const std::string header = EdfHeaderBytes(plan_);
    std::memcpy(file_->reserve(0, header.size()), header.data(), header.size());
    file_->commit(header.size());
    if (columns_) {
      WriteEdfRecords(plan_, plan_.signals, {{{0, plan_.signals.size()}, &*spool_}}, 0,
                      plan_.recordCount, *file_);
    }
    file_->close(plan_.fileBytes());
    file_.reset();
    columns_.reset();
    spool_.reset();
    spools_.clear();
    return plan_.notes;
  }

 private:
  // The frames of every stretch, rounded up to whole chunks of the spool.
  uint64_t chunkedFrames() const {
    int64_t frames = 0;
    for (int64_t length : plan_.lengths) frames += length;
    return (uint64_t(frames) + kEdfChunkFrames - 1) / kEdfChunkFrames * kEdfChunkFrames;
  }

  std::string path_;
  std::string destination_;
  RecordingLayout layout_;
  SinkOrder order_;  // checks the layout before anything else
  EdfFilePlan plan_;
  std::vector<float> low_;
  std::vector<float> high_;
  std::optional<SampleSpool> spool_;  // closed once the file is written
  bool spoolRoomSet_ = false;
  std::vector<std::unique_ptr<SampleSpool>> spools_;  // the workers' own, when they have them
  // When this process takes the samples: every channel.
  std::optional<EdfColumns> columns_;
  // When the workers write them: where each worker's channels are, and whether its summary
  // came.
  std::vector<EdfSpool> shared_;
  std::vector<bool> summarised_;
  std::optional<PlacedFile> file_;
};

}  // namespace

std::unique_ptr<RecordingSink> CreateEdfSink(const std::string& path,
                                             const std::string& destination,
                                             const RecordingLayout& layout) {
  return std::make_unique<EdfSink>(path, destination, layout);
}

}  // namespace modhost
