// RMS or Noise of the rows of a 2-D array: each row a source channel of one rate, cut into the
// same stretches, computed through a Session as modhost computes the channels of a recording.
#pragma once

#include <string>
#include <vector>

#include "array_recording.h"
#include "settings_words.h"

namespace rmsnoise_python {

struct ArrayRun {
  SampleArray samples;
  StretchBounds stretches;
  double rate = 0;
  std::vector<double> offsets;      // one per row
  std::vector<std::string> labels;  // one per row
  ParsedSettings settings;
  bool sampling = false;  // live sampling, else the computation over recorded data
};

// Writes the computed rows into out (rows x columns, row after row) and answers their titles
// ("RMS of ..."). Throws CliError for settings or data the engine refuses, ModuleFault when
// the module fails, Aborted on a stop.
std::vector<std::string> ComputeRows(const ArrayRun& run, float* out);

}  // namespace rmsnoise_python
