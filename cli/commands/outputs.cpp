#include "commands/outputs.h"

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

void WriteOutputs(const ComputeRequest& request, const Recording& loaded, const Recording& computed,
                  std::ostream& out) {
  const Recording both = SideBySide(loaded, computed);
  const Recording& written = request.withSource ? both : computed;
  std::vector<std::unique_ptr<PendingFile>> files;
  std::vector<std::vector<std::string>> notes;
  for (const std::string& output : request.outputs) {
    files.push_back(std::make_unique<PendingFile>(output));
    files.back()->write([&](const std::string& path) {
      notes.push_back(WriteRecording(written, OutputFormatOf(output), path));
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

  size_t samples = 0;
  for (const RecordingStretch& stretch : written.stretches) {
    samples += stretch.samples.empty() ? 0 : stretch.samples[0].size();
  }
  for (size_t i = 0; i < request.outputs.size(); ++i) {
    out << "wrote " << request.outputs[i] << ": "
        << CountText(written.channels.size(), "channel", "channels") << ", "
        << CountText(written.stretches.size(), "stretch", "stretches") << ", "
        << CountText(samples, "sample", "samples") << " each\n";
    for (const std::string& note : notes[i]) out << "  note: " << note << "\n";
  }
  if (!request.picture.empty()) {
    out << "drew " << request.picture << ": "
        << CountText(both.channels.size(), "channel", "channels") << "\n";
  }
}

}  // namespace modhost
