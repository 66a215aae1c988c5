// The file formats modhost reads and writes, told by the file's extension (and, for EDF and
// BDF, by the header). Builds without the native features read and write CSV alone.
#pragma once

#include <string>
#include <vector>

#include "io/recording.h"

namespace modhost {

struct ReadOptions {
  double rate = 0;  // the sample rate of a CSV file, which carries none
};

// Reads the whole of any supported recording through its source. Throws CliError naming the file
// and the problem.
Recording ReadRecording(const std::string& path, const ReadOptions& options);

// The name of the format of a recording file, for modhost info.
std::string RecordingFormatName(const std::string& path);

enum class OutputFormat {
  Csv,
#ifdef MODHOST_NATIVE_FEATURES
  Edf,
  Wav,
#endif
};

// The format of an output file by its extension; CliError for one modhost does not write.
OutputFormat OutputFormatOf(const std::string& path);

// Writes the recording at path in the format given, through the format's sink (the one way
// outputs are encoded). Answers notes for the user about what the format could not hold
// exactly.
std::vector<std::string> WriteRecording(const Recording& recording, OutputFormat format,
                                        const std::string& path);

}  // namespace modhost
