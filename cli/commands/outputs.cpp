#include "commands/outputs.h"

#include <memory>

#include "engine/abort_request.h"
#include "io/pending_file.h"

namespace modhost {

Recording OutputRecording(const ComputeRequest& request, const Recording& computed,
                          const Recording& loaded) {
  if (!request.withSource) return computed;
  Recording both = loaded;
  both.channels.insert(both.channels.end(), computed.channels.begin(), computed.channels.end());
  for (size_t s = 0; s < both.stretches.size(); ++s) {
    const auto& more = computed.stretches[s].samples;
    both.stretches[s].samples.insert(both.stretches[s].samples.end(), more.begin(), more.end());
  }
  return both;
}

void CheckOutputs(const ComputeRequest& request) {
  for (const std::string& output : request.outputs) OutputFormatOf(output);
}

void WriteOutputs(const ComputeRequest& request, const Recording& recording, std::ostream& out) {
  std::vector<std::unique_ptr<PendingFile>> files;
  for (const std::string& output : request.outputs) {
    files.push_back(std::make_unique<PendingFile>(output));
    WriteRecording(recording, OutputFormatOf(output), files.back()->path());
    StopIfAborted();
  }
  for (auto& file : files) file->commit();
  size_t samples = 0;
  for (const RecordingStretch& stretch : recording.stretches) {
    samples += stretch.samples.empty() ? 0 : stretch.samples[0].size();
  }
  for (const std::string& output : request.outputs) {
    out << "wrote " << output << ": " << recording.channels.size() << " channels, "
        << recording.stretches.size() << " stretches, " << samples << " samples each\n";
  }
}

}  // namespace modhost
