/*
 * Writes the channels of one run to its output files, one per output or one per stretch, and
 * gathers what the picture draws. The constructor turns the request into parts with their layouts,
 * checks all names, then opens a sink on a pending file for each. After that append() feeds the
 * sinks directly, except those that shareWriting() has left to workers, whose parts are bundled
 * into one object and whose summaries are joined, then split again by sink number. finish() ends
 * every sink before it commits a file. Parts, files, sinks and notes are matched by index, so
 * their order must stay the same.
 */
#include "commands/outputs.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <utility>

#include "cli_error.h"
#include "count_text.h"
#include "engine/abort_request.h"
#include "engine/collecting_sink.h"
#include "io/output_paths.h"
#ifdef MODHOST_NATIVE_FEATURES
#include "plot/plot.h"
#endif

namespace modhost {

namespace {

// The layout without its first `skip` channels.
RecordingLayout WithoutFirst(const RecordingLayout& layout, size_t skip) {
  // A stretch has one length per channel, so both lists lose the same leading entries; `skip` must
  // not exceed the size of either.
  RecordingLayout result = layout;
  result.channels.erase(result.channels.begin(), result.channels.begin() + long(skip));
  for (SourceStretch& stretch : result.stretches) {
    stretch.lengths.erase(stretch.lengths.begin(), stretch.lengths.begin() + long(skip));
  }
  return result;
}

// A worker's summary: each sink's part's summary after the sink's number and its length.
void PutSummary(std::string& to, uint64_t sink, const std::string& summary) {
  // The header is 16 bytes in the machine's own byte order, so a summary of 5 bytes takes 21 and
  // an empty one still takes 16.
  const uint64_t fields[2] = {sink, summary.size()};
  to.append(reinterpret_cast<const char*>(fields), sizeof fields);
  to += summary;
}

// The sinks' summaries in a worker's summary, each with its sink's number.
std::vector<std::pair<size_t, std::string_view>> SummariesIn(std::string_view text, size_t sinks) {
  // The views point into `text`, which must outlive them.
  std::vector<std::pair<size_t, std::string_view>> summaries;
  uint64_t fields[2];
  while (!text.empty()) {
    if (text.size() < sizeof fields) throw CliError("a worker's summary is garbled");
    // Copied out because a header that follows a summary of odd length is not aligned for
    // uint64_t.
    std::memcpy(fields, text.data(), sizeof fields);
    text.remove_prefix(sizeof fields);
    // The number is used as an index by the callers, and substr() would silently shorten a length
    // that runs past the end.
    if (fields[0] >= sinks || fields[1] > text.size()) {
      throw CliError("a worker's summary is garbled");
    }
    summaries.emplace_back(size_t(fields[0]), text.substr(0, size_t(fields[1])));
    text.remove_prefix(size_t(fields[1]));
  }
  return summaries;
}

// The parts of the writing of one worker, each sink's fed the channels it writes of the
// stretches it holds.
class OutputParts : public SinkPart {
 public:
  struct Part {
    size_t sink;
    std::unique_ptr<SinkPart> part;
    size_t skip;                    // leading channels of the worker the sink does not write
    std::optional<size_t> stretch;  // the one stretch the sink holds, if only one
  };
  OutputParts(std::vector<Part> parts, size_t sinks) : parts_(std::move(parts)), sinks_(sinks) {}

  void append(size_t stretch, std::span<const std::span<const float>> channels) override {
    for (Part& p : parts_) {
      if (p.stretch && *p.stretch != stretch) continue;
      // A file that holds a single stretch knows it as stretch 0, whatever its number in the run.
      p.part->append(p.stretch ? 0 : stretch, channels.subspan(p.skip));
    }
  }
  std::string summary() override {
    std::string summary;
    for (Part& p : parts_) PutSummary(summary, p.sink, p.part->summary());
    return summary;
  }
  void write(const std::vector<std::string>& summaries) override {
    // Each sink's summaries, worker by worker.
    std::vector<std::vector<std::string>> bySink(sinks_);
    for (const std::string& summary : summaries) {
      for (const auto& [sink, text] : SummariesIn(summary, sinks_)) {
        // Copied, and added in the order of the workers; a worker that had no part for this sink
        // leaves no entry, so a position here need not be the worker's number.
        bySink[sink].emplace_back(text);
      }
    }
    for (Part& p : parts_) p.part->write(bySink[p.sink]);
  }

 private:
  std::vector<Part> parts_;
  size_t sinks_;
};

}  // namespace

void CheckOutputs(const ComputeRequest& request) {
  if (request.outputs.empty() && request.picture.empty()) {
    throw CliError("nothing to write: give --output FILE");
  }
  std::vector<std::string> written = request.outputs;
  if (!request.picture.empty()) written.push_back(request.picture);
  for (const std::string& output : written) CheckOutputPath(output);
  // Called for its check alone, as the answer is unused; the picture's name is checked separately.
  for (const std::string& output : request.outputs) OutputFormatOf(output);
#ifdef MODHOST_NATIVE_FEATURES
  if (!request.picture.empty()) CheckPictureName(request.picture);
#endif
  // The input counts too, since committing an output of the same name would replace the recording.
  CheckDistinctFiles({request.input}, written);
}

std::string StretchFileName(const std::string& output, size_t stretch) {
  // Only the last extension is split off: a.b.edf with stretch 1 gives a.b-2.edf in the same
  // folder.
  const std::filesystem::path path(output);
  return (path.parent_path() /
          (path.stem().string() + "-" + std::to_string(stretch + 1) + path.extension().string()))
      .string();
}

// Keeps a reference to `request`, which must outlive the set. A picture needs the loaded channels
// even when no file takes them, so written_ can have fewer channels than append() receives.
OutputSet::OutputSet(const ComputeRequest& request, const RecordingLayout& layout,
                     size_t loadedCount)
    : request_(request),
      loadedCount_(loadedCount),
      wantsLoaded_(request.withSource || !request.picture.empty()),
      written_(request.withSource ? layout : WithoutFirst(layout, loadedCount)) {
  written_.identity = request.identity;
  for (const std::string& output : request.outputs) {
    if (!request.splitGaps) {
      parts_.push_back({output, std::nullopt, written_});
      continue;
    }
    for (size_t s = 0; s < written_.stretches.size(); ++s) {
      // Made without the other stretches, not a copy cut down: a copy would keep their room,
      // and every file's layout would grow with the number of stretches.
      RecordingLayout one;
      one.channels = written_.channels;
      one.stretches = {written_.stretches[s]};
      one.identity = written_.identity;
      parts_.push_back({StretchFileName(output, s), s, std::move(one)});
    }
  }
  // Splitting makes names that CheckOutputs() has not seen, so the final list is checked here,
  // before the loop below creates the first file.
  std::vector<std::string> names;
  for (const Part& part : parts_) {
    CheckOutputPath(part.name);
    names.push_back(part.name);
  }
  if (!request.picture.empty()) names.push_back(request.picture);
  CheckDistinctFiles({request.input}, names);

  shared_.assign(parts_.size(), false);
  for (const Part& part : parts_) {
    files_.push_back(std::make_unique<PendingFile>(part.name));
    files_.back()->write([&](const std::string& path) {
      sinks_.push_back(
          CreateRecordingSink(OutputFormatOf(part.name), path, part.name, part.layout));
    });
  }
  if (!request.picture.empty()) {
    picture_ = std::make_unique<CollectingSink>(layout);
    channelsDrawn_ = layout.channels.size();
  }
}

// Members are destroyed in reverse order of declaration, so the sinks go before the pending files
// they write to.
OutputSet::~OutputSet() = default;

void OutputSet::append(size_t stretch, std::span<const std::span<const float>> channels) {
  // With 2 loaded channels, 1 computed and a picture but no source wanted, 3 channels arrive: the
  // files get the last one, the picture all 3.
  const std::span<const std::span<const float>> computed =
      wantsLoaded_ ? channels.subspan(loadedCount_) : channels;
  const std::span<const std::span<const float>> written = request_.withSource ? channels : computed;
  for (size_t i = 0; i < sinks_.size(); ++i) {
    const std::optional<size_t>& only = parts_[i].stretch;
    if ((only && *only != stretch) || shared_[i]) continue;
    files_[i]->write([&](const std::string&) { sinks_[i]->append(only ? 0 : stretch, written); });
  }
  if (picture_) picture_->append(stretch, channels);
}

size_t OutputSet::droppedChannels() const {
  return wantsLoaded_ && !request_.withSource ? loadedCount_ : 0;
}

bool OutputSet::shareWriting(const std::vector<ChannelRange>& ranges) {
  ranges_ = ranges;
  const size_t dropped = droppedChannels();
  std::vector<ChannelRange> written;
  for (const ChannelRange& range : ranges) {
    // Moves a range from append()'s numbering to the files'. With 2 dropped, channels 1 to 3
    // (first 1, count 3) become first 0, count 2; a range wholly among the dropped ones becomes
    // empty.
    const size_t first = std::max(range.first, dropped) - dropped;
    const size_t end = std::max(range.first + range.count, dropped) - dropped;
    written.push_back({first, end - first});
  }
  bool anyHere = picture_ != nullptr;
  for (size_t i = 0; i < sinks_.size(); ++i) {
    // A sink that answers false needs no samples from append(), which then passes it over.
    files_[i]->write([&](const std::string&) { shared_[i] = !sinks_[i]->shareWriting(written); });
    anyHere |= !shared_[i];
  }
  return anyHere;
}

// Needs shareWriting() first, which stores the ranges; at() throws for a worker without one.
std::unique_ptr<SinkPart> OutputSet::workerPart(size_t w) {
  const ChannelRange range = ranges_.at(w);
  // The worker's own channels that no file takes: for first 1, count 3 and 2 dropped, the skip is
  // 1. The min() keeps it within the range when all of them are dropped.
  const size_t skip = std::min(range.count, std::max(range.first, droppedChannels()) - range.first);
  std::vector<OutputParts::Part> parts;
  for (size_t i = 0; i < sinks_.size(); ++i) {
    if (!shared_[i]) continue;
    if (std::unique_ptr<SinkPart> part = sinks_[i]->workerPart(w)) {
      parts.push_back({i, std::move(part), skip, parts_[i].stretch});
    }
  }
  if (parts.empty()) return nullptr;
  return std::make_unique<OutputParts>(std::move(parts), sinks_.size());
}

void OutputSet::takeWorkerPart(size_t w, std::string_view summary) {
  // Named as members, not bound: a lambda may not capture a structured binding in clang 14.
  for (const std::pair<size_t, std::string_view>& part : SummariesIn(summary, sinks_.size())) {
    files_[part.first]->write(
        [&](const std::string&) { sinks_[part.first]->takeWorkerPart(w, part.second); });
  }
}

std::vector<std::string> OutputSet::finish() {
  for (size_t i = 0; i < sinks_.size(); ++i) {
    // One entry per sink, in order, as report() looks notes up by the file's index.
    files_[i]->write([&](const std::string&) { notes_.push_back(sinks_[i]->finish()); });
    StopIfAborted();
  }
#ifdef MODHOST_NATIVE_FEATURES
  if (picture_) {
    // take() moves the samples out, so the picture can be drawn only once.
    const Recording drawn = static_cast<CollectingSink&>(*picture_).take();
    files_.push_back(std::make_unique<PendingFile>(request_.picture));
    files_.back()->write(
        [&](const std::string& path) { DrawPlot(drawn, request_.range, path, request_.picture); });
    StopIfAborted();
  }
#endif
  // Commits come last, so an error or a stop before this point leaves no output renamed into
  // place.
  for (auto& file : files_) file->commit();
  std::vector<std::string> all;
  for (const auto& notes : notes_) all.insert(all.end(), notes.begin(), notes.end());
  return all;
}

void OutputSet::report(std::ostream& out) const {
  for (size_t i = 0; i < parts_.size(); ++i) {
    const Part& part = parts_[i];
    int64_t samples = 0;
    for (const SourceStretch& stretch : part.layout.stretches) {
      // The first channel's length stands for all channels of the stretch.
      samples += stretch.lengths.empty() ? 0 : stretch.lengths[0];
    }
    out << "wrote " << part.name << ": "
        << CountText(part.layout.channels.size(), "channel", "channels") << ", "
        << CountText(part.layout.stretches.size(), "stretch", "stretches") << ", "
        << CountText(size_t(samples), "sample", "samples") << " each";
#ifdef MODHOST_NATIVE_FEATURES
    if (OutputFormatOf(part.name) == OutputFormat::Edf && part.layout.stretches.size() > 1) {
      out << "; EDF+D, which many viewers do not read (they read EDF+C): --gaps split writes "
             "one EDF+C file per stretch";
    }
#endif
    out << "\n";
    // notes_ is empty until finish() has run.
    if (i < notes_.size()) {
      for (const std::string& note : notes_[i]) out << "  note: " << note << "\n";
    }
  }
  if (!request_.picture.empty()) {
    out << "drew " << request_.picture << ": " << CountText(channelsDrawn_, "channel", "channels")
        << "\n";
  }
}

}  // namespace modhost
