// The EDF, EDF+ and EDF+D (and BDF) source fed arbitrary bytes: it opens the file and reads
// every channel of every stretch, or refuses the file with CliError; stretches come in the order
// of their onsets, with one length per channel.
#include <cstdlib>

#include "cli_error.h"
#include "io/edf_source.h"
#include "scratch_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = WriteScratchFile(data, size, ".edf");
  try {
    const std::unique_ptr<modhost::RecordingSource> source = modhost::OpenEdf(path);
    const modhost::RecordingLayout& layout = source->layout();
    double onset = -1e300;
    for (size_t s = 0; s < layout.stretches.size(); ++s) {
      const modhost::SourceStretch& stretch = layout.stretches[s];
      if (stretch.lengths.size() != layout.channels.size()) std::abort();
      if (!(stretch.onset >= onset)) std::abort();
      onset = stretch.onset;
      for (size_t c = 0; c < stretch.lengths.size(); ++c) {
        std::vector<float> samples(size_t(stretch.lengths[c]));
        source->read(s, c, 0, samples);
      }
    }
  } catch (const modhost::CliError&) {
  }
  return 0;
}
