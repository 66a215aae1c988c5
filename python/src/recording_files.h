// Recording files for the package: read (only the channels asked for), written whole or not at
// all, and computed as modhost compute and modhost sample do.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "io/recording.h"
#include "io/recording_source.h"
#include "settings_words.h"

namespace rmsnoise_python {

struct ReadResult {
  modhost::RecordingLayout layout;  // the chosen channels only
  // samples[s][c]: channel c of the layout in stretch s
  std::vector<std::vector<std::vector<float>>> samples;
  std::vector<std::string> notes;
};

// Reads the channels named (numbers from 1 or labels; none: every channel). rate is the sample
// rate of a CSV file. RecordingFileError when the file cannot be read, CliError for a channel
// the recording does not have.
ReadResult ReadFile(const std::string& path, double rate, const std::vector<std::string>& channels);

// Writes the recording in the format of the path's extension, under a temporary name renamed
// into place once complete. CliError for a format that is not written, RecordingFileError when
// writing fails. Answers what the format could not hold exactly.
std::vector<std::string> WriteFile(const std::string& path, const modhost::Recording& recording);

struct FileComputation {
  modhost::Recording computed;        // the computed channels; their samples only when kept
  std::vector<int64_t> lengths;       // lengths[s]: samples per computed channel in stretch s
  std::vector<std::string> messages;  // notes on the channels and what was written, one a line
};

// What modhost compute (or sample) does with the same options: the recording read, the
// channels computed, the outputs written when there are any. Without keepSamples the computed
// samples only go to the outputs, and the stretches of computed hold no samples.
FileComputation ComputeFile(const ParsedSettings& settings, bool sampling, bool keepSamples);

}  // namespace rmsnoise_python
