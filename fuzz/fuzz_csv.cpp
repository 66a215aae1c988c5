// The CSV reader fed arbitrary bytes: it reads a recording or refuses the file with CliError;
// what it reads has one sample list per channel in every stretch, all of one length.
#include <cstdlib>

#include "cli_error.h"
#include "io/csv_format.h"
#include "scratch_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = WriteScratchFile(data, size, ".csv");
  try {
    const modhost::Recording recording = modhost::ReadCsv(path, 250.0);
    for (const modhost::RecordingStretch& stretch : recording.stretches) {
      if (stretch.samples.size() != recording.channels.size()) std::abort();
      for (const auto& samples : stretch.samples) {
        if (samples.size() != stretch.samples[0].size() || samples.empty()) std::abort();
      }
    }
  } catch (const modhost::CliError&) {
  }
  return 0;
}
