// The file formats modhost reads and writes, told by the file's extension (and, for EDF and
// BDF, by the header).
#pragma once

#include <string>

#include "io/recording.h"

namespace modhost {

struct ReadOptions {
  double rate = 0;  // the sample rate of a CSV file, which carries none
};

// Reads any supported recording. Throws CliError naming the file and the problem.
Recording ReadRecording(const std::string& path, const ReadOptions& options);

enum class OutputFormat { Csv };

// The format of an output file by its extension; CliError for one modhost does not write.
OutputFormat OutputFormatOf(const std::string& path);

// Writes the recording at path in the format given.
void WriteRecording(const Recording& recording, OutputFormat format, const std::string& path);

}  // namespace modhost
