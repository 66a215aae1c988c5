/*
 * Reads, writes and computes recording files for the Python package, and turns file failures into
 * errors that carry the path. Reading and writing call the engine's readers and writers directly.
 * Computing wraps the opened input in a source that notes reader failures, gives it to a
 * RecordingRun, and receives the results in a sink that feeds the output files, counts samples and
 * may keep them. The output files are finished only after the run has ended.
 */
#include "recording_files.h"

#include <memory>
#include <optional>
#include <span>

#include "cli_error.h"
#include "commands/outputs.h"
#include "engine/abort_request.h"
#include "engine/collecting_sink.h"
#include "engine/recording_run.h"
#include "engine/session.h"
#include "io/pending_file.h"
#include "module_calls.h"
#ifdef MODHOST_NATIVE_FEATURES
#include "plot/plot.h"
#endif

namespace rmsnoise_python {

namespace {

using modhost::CliError;

class QuietProgress : public modhost::ProgressSink {
 public:
  void advance(const std::string&, size_t, size_t) override {}
  void busy(hostkit::BusyEvent, int32_t) override {}
  void finish() override {}
};

// Runs a step that reads or writes the file at path: what it throws names the file.
template <class Step>
auto OnFile(const std::string& path, Step&& step) {
  // A stop passes through unchanged so that it still becomes KeyboardInterrupt; exceptions other
  // than CliError also keep their type.
  try {
    return step();
  } catch (const modhost::Aborted&) {
    throw;
  } catch (const CliError& error) {
    throw RecordingFileError(path, error.what());
  }
}

// The recording the engine reads, noting the first failure of the reader in failure: the engine
// reports such a failure in words of its own, as the fault of the block it could not fill. The
// note is the caller's, so that it outlives the run that owns the source.
class WatchedSource : public modhost::RecordingSource {
 public:
  WatchedSource(std::unique_ptr<modhost::RecordingSource> source,
                std::optional<std::string>& failure)
      : source_(std::move(source)), failure_(failure) {}
  const modhost::RecordingLayout& layout() const override { return source_->layout(); }
  const std::vector<std::string>& notes() const override { return source_->notes(); }
  void read(size_t stretch, size_t channel, int64_t first, std::span<float> out) override {
    try {
      source_->read(stretch, channel, first, out);
    } catch (const std::exception& error) {
      if (!failure_) failure_ = error.what();
      // Rethrown so that the engine still sees the failure; ComputeFile later replaces the
      // engine's error with the noted text.
      throw;
    }
  }

 private:
  std::unique_ptr<modhost::RecordingSource> source_;
  std::optional<std::string>& failure_;
};

// Passes everything on to the outputs, if any, counts the computed samples and, when asked,
// keeps the computed channels in memory: what comes is the loaded channels (loadedCount of
// them) followed by the computed ones.
class KeepingSink : public modhost::RecordingSink {
 public:
  KeepingSink(const modhost::RecordingLayout& computed, modhost::RecordingSink* outputs,
              size_t loadedCount, bool keepSamples)
      : kept_(computed),
        lengths_(computed.stretches.size()),
        outputs_(outputs),
        loadedCount_(loadedCount),
        keepSamples_(keepSamples) {}
  void append(size_t stretch, std::span<const std::span<const float>> channels) override {
    // At least one computed channel must follow the loaded ones, or front() below would have
    // nothing to refer to. With two loaded channels, a block of two is refused and a block of
    // three accepted.
    if (stretch >= lengths_.size() || channels.size() <= loadedCount_) {
      throw CliError("samples for a stretch or channel that the recording does not have");
    }
    if (outputs_) outputs_->append(stretch, channels);
    const auto computed = channels.subspan(loadedCount_);
    if (keepSamples_) kept_.append(stretch, computed);
    // The first computed channel stands for the block in the count.
    lengths_[stretch] += int64_t(computed.front().size());
  }
  // Leaves the outputs unfinished on purpose: ComputeFile finishes them itself, inside OnFile, so
  // that a failure can name the file.
  std::vector<std::string> finish() override { return {}; }
  modhost::Recording take() { return kept_.take(); }
  const std::vector<int64_t>& lengths() const { return lengths_; }

 private:
  modhost::CollectingSink kept_;
  std::vector<int64_t> lengths_;
  // Not owned, and null when nothing is written to files.
  modhost::RecordingSink* outputs_;
  size_t loadedCount_;
  bool keepSamples_;
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // The newline that ends the text adds no empty line: two terminated notes give two entries, and
  // empty text gives none.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace

ReadResult ReadFile(const std::string& path, double rate,
                    const std::vector<std::string>& channels) {
  std::unique_ptr<modhost::RecordingSource> source =
      OnFile(path, [&] { return modhost::OpenRecording(path, {rate}); });
  const modhost::RecordingLayout& layout = source->layout();
  std::vector<size_t> chosen;
  for (const std::string& channel : channels) {
    // Resolved outside OnFile, so an error about a channel name is not reported as a failure of
    // the file. The order of the names, repeats included, becomes the order of the result.
    chosen.push_back(modhost::ResolveChannel(layout.channels, channel));
  }
  // No names means the whole recording, in file order.
  if (channels.empty()) {
    for (size_t c = 0; c < layout.channels.size(); ++c) chosen.push_back(c);
  }

  ReadResult result{{{}, {}, layout.identity}, {}, source->notes()};
  for (size_t c : chosen) result.layout.channels.push_back(layout.channels[c]);
  for (size_t s = 0; s < layout.stretches.size(); ++s) {
    modhost::SourceStretch stretch{layout.stretches[s].onset, {}};
    std::vector<std::vector<float>> samples;
    for (size_t c : chosen) {
      const int64_t length = layout.stretches[s].lengths[c];
      stretch.lengths.push_back(length);
      samples.emplace_back(size_t(length));
      OnFile(path, [&] {
        // The span covers the whole vector, so a single call reads the channel's entire stretch.
        source->read(s, c, 0, samples.back());
        return 0;
      });
      // Checked after each channel, so a stop need not wait for the rest of the file.
      modhost::StopIfAborted();
    }
    result.layout.stretches.push_back(std::move(stretch));
    result.samples.push_back(std::move(samples));
  }
  return result;
}

std::vector<std::string> WriteFile(const std::string& path, const modhost::Recording& recording) {
  // Chosen from the final path rather than the temporary one, and outside OnFile, so an error
  // raised here keeps its own type.
  const modhost::OutputFormat format = modhost::OutputFormatOf(path);
  return OnFile(path, [&] {
    modhost::PendingFile file(path);
    std::vector<std::string> notes;
    file.write([&](const std::string& temporary) {
      notes = modhost::WriteRecording(recording, format, temporary);
    });
    // The last point where a stop prevents the commit; one that arrives later is still raised by
    // WithoutGil, but after the file has been committed.
    modhost::StopIfAborted();
    file.commit();
    return notes;
  });
}

FileComputation ComputeFile(const ParsedSettings& settings, bool sampling, bool keepSamples) {
  // A working copy, because the identity is rewritten below and the settings are const.
  modhost::ComputeRequest request = settings.request;
  const bool writes = !request.outputs.empty() || !request.picture.empty();
  // Comes before the input is opened, so refused outputs cost no reading.
  if (writes) modhost::CheckOutputs(request);
  const std::string& input = request.input;
  auto opened = OnFile(input, [&] { return modhost::OpenRecording(input, request.read); });
  std::optional<std::string> readFailure;
  auto source = std::make_unique<WatchedSource>(std::move(opened), readFailure);
  // Valid only while the source lives. The run takes ownership below, so the reference is used for
  // the preparations before that and not afterwards.
  WatchedSource& watched = *source;
  std::ostringstream messages;
  for (const std::string& note : watched.notes()) messages << "note: " << note << "\n";
  request.identity = modhost::OutputIdentity(watched.layout().identity, request.identity);
#ifdef MODHOST_NATIVE_FEATURES
  if (!request.picture.empty()) modhost::PictureRange(watched.layout(), request.range);
#endif
  for (const std::string& note : modhost::ResolveChannels(watched.layout().channels, request)) {
    messages << "note: " << note << "\n";
  }
  // One job: the process's module computes in this thread, under the module lock.
  const modhost::SourceOpener reopen = [&] { return modhost::OpenRecording(input, request.read); };
  QuietProgress progress;
  const modhost::ComputeMode mode = [&](modhost::Session& session, modhost::RecordingSink& out,
                                        bool withLoaded) {
    if (sampling) {
      session.sample(settings.runs, out, withLoaded);
    } else {
      session.computeRecorded(out, withLoaded);
    }
  };
  FileComputation result;
  try {
    modhost::RecordingRun run(std::move(source), reopen, request.plan, 1, progress);
    // Declared before the sink that points to it, so it is destroyed after that sink.
    std::unique_ptr<modhost::OutputSet> outputs;
    if (writes) {
      outputs =
          std::make_unique<modhost::OutputSet>(request, run.outputLayout(true), run.loadedCount());
    }
    // Loaded channels are passed along only if an output wants them. With 3 loaded and 2 computed
    // channels the sink then gets 5 and skips the first 3; otherwise it gets 2 and skips none.
    const bool withLoaded = outputs && outputs->wantsLoaded();
    KeepingSink keeping(run.outputLayout(false), outputs.get(), withLoaded ? run.loadedCount() : 0,
                        keepSamples);
    run.run(mode, keeping, withLoaded);
    // The results are taken before the outputs are finished, but they reach the caller only if
    // finishing succeeds too.
    result.computed = keeping.take();
    result.lengths = keeping.lengths();
    if (outputs) {
      // With several outputs, or only a picture, the failure cannot be tied to one path here; the
      // empty name leaves the Python error without a filename.
      const std::string named = request.outputs.size() == 1 ? request.outputs.front() : "";
      OnFile(named, [&] { return outputs->finish(); });
      outputs->report(messages);
    }
  } catch (const modhost::Aborted&) {
    // Kept apart from the clause below, so a stop is not replaced by a reader failure noted
    // earlier.
    throw;
  } catch (const std::exception& error) {
    // A block the reader could not give fails the computation under another name.
    if (readFailure) throw RecordingFileError(input, *readFailure);
    throw;
  }
  // The notes and the report of the outputs share one text stream, split here into the list that
  // Python receives.
  result.messages = Lines(messages.str());
  return result;
}

}  // namespace rmsnoise_python
