/*
 * Builds a Recording in memory: the constructor gives each stretch one empty column per channel,
 * append extends those columns, and take moves the result out, after which the sink is spent.
 */
#include "engine/collecting_sink.h"

#include "cli_error.h"

namespace modhost {

CollectingSink::CollectingSink(const RecordingLayout& layout) {
  recording_.channels = layout.channels;
  recording_.identity = layout.identity;
  for (const SourceStretch& stretch : layout.stretches) {
    recording_.stretches.push_back(
        {stretch.onset, std::vector<std::vector<float>>(layout.channels.size())});
  }
}

void CollectingSink::append(size_t stretch, std::span<const std::span<const float>> channels) {
  // Checked before anything is inserted, so a refused call leaves the columns as they were.
  if (stretch >= recording_.stretches.size() || channels.size() != recording_.channels.size()) {
    throw CliError("samples for a stretch or channel that the recording does not have");
  }
  for (size_t c = 0; c < channels.size(); ++c) {
    std::vector<float>& samples = recording_.stretches[stretch].samples[c];
    samples.insert(samples.end(), channels[c].begin(), channels[c].end());
  }
}

}  // namespace modhost
