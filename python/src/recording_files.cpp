#include "recording_files.h"

#include <memory>

#include "cli_error.h"
#include "commands/outputs.h"
#include "engine/abort_request.h"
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
  try {
    return step();
  } catch (const modhost::Aborted&) {
    throw;
  } catch (const CliError& error) {
    throw RecordingFileError(path, error.what());
  }
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace

ReadResult ReadFile(const std::string& path, double rate,
                    const std::vector<std::string>& channels) {
  std::unique_ptr<modhost::RecordingSource> source =
      OnFile(path, [&] { return modhost::OpenRecording(path, {rate}); });
  const modhost::RecordingLayout& layout = source->layout();
  modhost::Recording described;
  described.channels = layout.channels;
  std::vector<size_t> chosen;
  for (const std::string& channel : channels) {
    chosen.push_back(modhost::ResolveChannel(described, channel));
  }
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
        source->read(s, c, 0, samples.back());
        return 0;
      });
      modhost::StopIfAborted();
    }
    result.layout.stretches.push_back(std::move(stretch));
    result.samples.push_back(std::move(samples));
  }
  return result;
}

std::vector<std::string> WriteFile(const std::string& path, const modhost::Recording& recording) {
  const modhost::OutputFormat format = modhost::OutputFormatOf(path);
  return OnFile(path, [&] {
    modhost::PendingFile file(path);
    std::vector<std::string> notes;
    file.write([&](const std::string& temporary) {
      notes = modhost::WriteRecording(recording, format, temporary);
    });
    modhost::StopIfAborted();
    file.commit();
    return notes;
  });
}

FileComputation ComputeFile(const ParsedSettings& settings, bool sampling) {
  modhost::ComputeRequest request = settings.request;
  const bool writes = !request.outputs.empty() || !request.picture.empty();
  if (writes) modhost::CheckOutputs(request);
  const modhost::Recording recording =
      OnFile(request.input, [&] { return modhost::ReadRecording(request.input, request.read); });
  request.identity = modhost::OutputIdentity(recording.identity, request.identity);
#ifdef MODHOST_NATIVE_FEATURES
  if (!request.picture.empty()) modhost::PictureRange(recording, request.range);
#endif
  std::ostringstream messages;
  for (const std::string& note : modhost::ResolveChannels(recording, request)) {
    messages << "note: " << note << "\n";
  }
  QuietProgress progress;
  modhost::Session session(recording, request.plan, progress);
  FileComputation result;
  result.computed = sampling ? session.sample(settings.runs) : session.computeRecorded();
  if (writes) {
    const std::string named = request.outputs.size() == 1 ? request.outputs.front() : "";
    OnFile(named, [&] {
      modhost::WriteOutputs(request, session.loaded(), result.computed, messages);
      return 0;
    });
  }
  result.messages = Lines(messages.str());
  return result;
}

}  // namespace rmsnoise_python
