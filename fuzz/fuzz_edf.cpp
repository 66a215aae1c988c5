// The EDF, EDF+ and EDF+D (and BDF) reader fed arbitrary bytes: it reads a recording or
// refuses the file with CliError; what it reads has one sample list per channel in every
// stretch, and stretches in the order of their onsets.
#include <cstdlib>

#include "cli_error.h"
#include "io/edf_formats.h"
#include "scratch_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = WriteScratchFile(data, size, ".edf");
  try {
    const modhost::Recording recording = modhost::ReadEdf(path);
    double onset = -1e300;
    for (const modhost::RecordingStretch& stretch : recording.stretches) {
      if (stretch.samples.size() != recording.channels.size()) std::abort();
      if (!(stretch.onset >= onset)) std::abort();
      onset = stretch.onset;
    }
  } catch (const modhost::CliError&) {
  }
  return 0;
}
