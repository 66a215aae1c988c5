// The CSV source fed arbitrary bytes: it opens the file and reads every channel of every
// stretch, or refuses the file with CliError; every channel of a stretch has one length, and no
// stretch is empty.
#include <cstdlib>

#include "cli_error.h"
#include "io/csv_source.h"
#include "scratch_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = WriteScratchFile(data, size, ".csv");
  try {
    const std::unique_ptr<modhost::RecordingSource> source = modhost::OpenCsv(path, 250.0);
    const modhost::RecordingLayout& layout = source->layout();
    for (size_t s = 0; s < layout.stretches.size(); ++s) {
      const modhost::SourceStretch& stretch = layout.stretches[s];
      if (stretch.lengths.size() != layout.channels.size()) std::abort();
      for (size_t c = 0; c < stretch.lengths.size(); ++c) {
        if (stretch.lengths[c] != stretch.lengths[0] || stretch.lengths[c] == 0) std::abort();
        std::vector<float> samples(size_t(stretch.lengths[c]));
        source->read(s, c, 0, samples);
      }
    }
  } catch (const modhost::CliError&) {
  }
  return 0;
}
