// RMS or Noise of the rows of a 2-D array: each row a source channel of one rate, cut into the
// same stretches, computed through a Session as modhost computes the channels of a recording.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "settings_words.h"

namespace rmsnoise_python {

// The samples as numpy holds them: float32 or float64 values at any byte strides.
struct SampleArray {
  const char* data = nullptr;
  size_t rows = 0;
  size_t columns = 0;
  ptrdiff_t rowStride = 0;     // bytes
  ptrdiff_t columnStride = 0;  // bytes
  bool doubles = false;        // float64, else float32

  float at(size_t row, size_t column) const;
};

struct ArrayRun {
  SampleArray samples;
  double rate = 0;
  std::vector<size_t> stretchStarts;  // from 0, increasing, each below columns
  std::vector<double> offsets;        // one per row
  std::vector<std::string> labels;    // one per row
  ParsedSettings settings;
  bool sampling = false;  // live sampling, else the computation over recorded data
};

// Writes the computed rows into out (rows x columns, row after row) and answers their titles
// ("RMS of ..."). Throws CliError for settings or data the engine refuses, ModuleFault when
// the module fails, Aborted on a stop.
std::vector<std::string> ComputeRows(const ArrayRun& run, float* out);

}  // namespace rmsnoise_python
