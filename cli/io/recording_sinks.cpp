/*
 * Picks the sink for a format and drives one through a whole recording held in memory.
 * WriteRecording derives the layout first, appends each stretch whole and in order, then lets
 * finish() complete the file and passes on its notes.
 */
#include "cli_error.h"
#include "io/csv_format.h"
#include "io/recording_sink.h"
#ifdef MODHOST_NATIVE_FEATURES
#include "io/edf_formats.h"
#include "io/wav_format.h"
#endif

namespace modhost {

std::unique_ptr<RecordingSink> CreateRecordingSink(OutputFormat format, const std::string& path,
                                                   const std::string& destination,
                                                   const RecordingLayout& layout) {
  switch (format) {
    case OutputFormat::Csv:
      return CreateCsvSink(path, destination, layout);
#ifdef MODHOST_NATIVE_FEATURES
    case OutputFormat::Edf:
      return CreateEdfSink(path, destination, layout);
    case OutputFormat::Wav:
      return CreateWavSink(path, destination, layout);
#endif
  }
  // Edf and Wav also end here when MODHOST_NATIVE_FEATURES is not defined, because their cases are
  // then compiled out.
  throw CliError(destination + ": no writer for this format");
}

std::vector<std::string> WriteRecording(const Recording& recording, OutputFormat format,
                                        const std::string& path) {
  // The path is given as the destination too, since nothing is renamed here and messages should
  // name the file being written.
  const std::unique_ptr<RecordingSink> sink =
      CreateRecordingSink(format, path, path, LayoutOf(recording));
  for (size_t s = 0; s < recording.stretches.size(); ++s) {
    const RecordingStretch& stretch = recording.stretches[s];
    std::vector<std::span<const float>> channels;
    for (size_t c = 0; c < recording.channels.size(); ++c) {
      // A channel with no sample vector in this stretch gets an empty span instead of an index
      // past the end.
      channels.emplace_back(c < stretch.samples.size() ? std::span<const float>(stretch.samples[c])
                                                       : std::span<const float>());
    }
    sink->append(s, channels);
  }
  return sink->finish();
}

}  // namespace modhost
