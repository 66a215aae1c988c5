#include "commands/outputs.h"

#include <filesystem>
#include <memory>

#include "cli_error.h"
#include "count_text.h"
#include "engine/abort_request.h"
#include "io/output_paths.h"
#include "io/pending_file.h"
#ifdef MODHOST_NATIVE_FEATURES
#include "plot/plot.h"
#endif

namespace modhost {

namespace {}  // namespace

void CheckOutputs(const ComputeRequest& request) {
  if (request.outputs.empty() && request.picture.empty()) {
    throw CliError("nothing to write: give --output FILE");
  }
  std::vector<std::string> written = request.outputs;
  if (!request.picture.empty()) written.push_back(request.picture);
  for (const std::string& output : written) CheckOutputPath(output);
  for (const std::string& output : request.outputs) OutputFormatOf(output);
#ifdef MODHOST_NATIVE_FEATURES
  if (!request.picture.empty()) CheckPictureName(request.picture);
#endif
  CheckDistinctFiles({request.input}, written);
}

std::string StretchFileName(const std::string& output, size_t stretch) {
  const std::filesystem::path path(output);
  return (path.parent_path() /
          (path.stem().string() + "-" + std::to_string(stretch + 1) + path.extension().string()))
      .string();
}

void WriteOutputs(const ComputeRequest& request, const Recording& loaded, const Recording& computed,
                  std::ostream& out) {
  Recording both = SideBySide(loaded, computed);
  both.identity = request.identity;
  Recording onlyComputed = computed;
  onlyComputed.identity = request.identity;
  const Recording& written = request.withSource ? both : onlyComputed;

  // Each file and the part of the recording it holds: all of it, or one stretch.
  std::vector<Recording> stretches;
  if (request.splitGaps) {
    for (const RecordingStretch& stretch : written.stretches) {
      stretches.push_back({written.channels, {stretch}, written.identity});
    }
  }
  std::vector<std::pair<std::string, const Recording*>> parts;
  for (const std::string& output : request.outputs) {
    if (!request.splitGaps) parts.emplace_back(output, &written);
    for (size_t s = 0; s < stretches.size(); ++s) {
      parts.emplace_back(StretchFileName(output, s), &stretches[s]);
    }
  }
  std::vector<std::string> names;
  for (const auto& [name, part] : parts) {
    CheckOutputPath(name);
    names.push_back(name);
  }
  if (!request.picture.empty()) names.push_back(request.picture);
  CheckDistinctFiles({request.input}, names);

  std::vector<std::unique_ptr<PendingFile>> files;
  std::vector<std::vector<std::string>> notes;
  for (const auto& [name, part] : parts) {
    files.push_back(std::make_unique<PendingFile>(name));
    files.back()->write([&, name = name, part = part](const std::string& path) {
      notes.push_back(WriteRecording(*part, OutputFormatOf(name), path));
    });
    StopIfAborted();
  }
#ifdef MODHOST_NATIVE_FEATURES
  if (!request.picture.empty()) {
    files.push_back(std::make_unique<PendingFile>(request.picture));
    files.back()->write(
        [&](const std::string& path) { DrawPlot(both, request.range, path, request.picture); });
    StopIfAborted();
  }
#endif
  for (auto& file : files) file->commit();

  for (size_t i = 0; i < parts.size(); ++i) {
    const auto& [name, part] = parts[i];
    size_t samples = 0;
    for (const RecordingStretch& stretch : part->stretches) {
      samples += stretch.samples.empty() ? 0 : stretch.samples[0].size();
    }
    out << "wrote " << name << ": " << CountText(part->channels.size(), "channel", "channels")
        << ", " << CountText(part->stretches.size(), "stretch", "stretches") << ", "
        << CountText(samples, "sample", "samples") << " each";
#ifdef MODHOST_NATIVE_FEATURES
    if (OutputFormatOf(name) == OutputFormat::Edf && part->stretches.size() > 1) {
      out << "; EDF+D, which many viewers do not read (they read EDF+C): --gaps split writes "
             "one EDF+C file per stretch";
    }
#endif
    out << "\n";
    for (const std::string& note : notes[i]) out << "  note: " << note << "\n";
  }
  if (!request.picture.empty()) {
    out << "drew " << request.picture << ": "
        << CountText(both.channels.size(), "channel", "channels") << "\n";
  }
}

}  // namespace modhost
