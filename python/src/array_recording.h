// A numpy array as the engine's recording: the rows are channels of one rate, cut into the same
// stretches, read in place where the engine asks for them; and a sink that writes the computed
// channels straight into the result array.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "io/recording_sink.h"
#include "io/recording_source.h"

namespace rmsnoise_python {

// The samples as numpy holds them: float32 or float64 values at any byte strides.
struct SampleArray {
  const char* data = nullptr;
  size_t rows = 0;
  size_t columns = 0;
  ptrdiff_t rowStride = 0;     // bytes
  ptrdiff_t columnStride = 0;  // bytes
  bool doubles = false;        // float64, else float32
};

// The column where each stretch begins and ends.
struct StretchBounds {
  std::vector<size_t> starts;  // from 0, increasing, each below the column count
  size_t columns = 0;
  size_t begin(size_t s) const { return starts[s]; }
  size_t end(size_t s) const { return s + 1 < starts.size() ? starts[s + 1] : columns; }
};

class ArraySource : public modhost::RecordingSource {
 public:
  // Channels are named by labels (one per row), without a unit.
  ArraySource(const SampleArray& samples, const StretchBounds& stretches, double rate,
              const std::vector<std::string>& labels);
  const modhost::RecordingLayout& layout() const override { return layout_; }
  const std::vector<std::string>& notes() const override { return notes_; }
  // Copies (float32, C-contiguous) or converts the samples into out.
  void read(size_t stretch, size_t channel, int64_t first, std::span<float> out) override;

 private:
  SampleArray samples_;
  StretchBounds stretches_;
  modhost::RecordingLayout layout_;
  std::vector<std::string> notes_;
};

// Writes computed channel i into row firstRow + i of out (rows of `columns` floats).
class ArraySink : public modhost::RecordingSink {
 public:
  ArraySink(float* out, const StretchBounds& stretches, size_t firstRow, size_t rows);
  // ModuleFault when more samples come than the stretch holds.
  void append(size_t stretch, std::span<const std::span<const float>> channels) override;
  // ModuleFault when a stretch was not filled.
  std::vector<std::string> finish() override;

 private:
  float* out_;
  StretchBounds stretches_;
  size_t firstRow_;
  size_t rows_;
  std::vector<size_t> filled_;  // samples written into each stretch
};

}  // namespace rmsnoise_python
