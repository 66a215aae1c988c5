/*
 * Presents a strided two-dimensional array to the engine as a recording, and writes the engine's
 * results into a flat output array. The source fixes its layout at construction, then turns
 * stretch, channel and sample positions into byte addresses. The sink counts the samples filled
 * per stretch; finish belongs after the last append, since it compares those counts with the
 * stretch lengths.
 */
#include "array_recording.h"

#include <algorithm>
#include <cstring>

#include "cli_error.h"

namespace rmsnoise_python {

ArraySource::ArraySource(const SampleArray& samples, const StretchBounds& stretches, double rate,
                         const std::vector<std::string>& labels)
    : samples_(samples), stretches_(stretches) {
  for (size_t r = 0; r < samples.rows; ++r) layout_.channels.push_back({labels[r], "", rate});
  for (size_t s = 0; s < stretches.starts.size(); ++s) {
    const int64_t length = int64_t(stretches.end(s) - stretches.begin(s));
    // The onset follows from the first column: column 500 at 1000 samples a second begins at 0.5
    // s.
    layout_.stretches.push_back(
        {double(stretches.begin(s)) / rate, std::vector<int64_t>(samples.rows, length)});
  }
}

void ArraySource::read(size_t stretch, size_t channel, int64_t first, std::span<float> out) {
  // The indices are made signed before multiplying because strides can be negative, as in a
  // reversed view.
  const char* at = samples_.data + ptrdiff_t(channel) * samples_.rowStride +
                   ptrdiff_t(stretches_.begin(stretch) + size_t(first)) * samples_.columnStride;
  if (!samples_.doubles && samples_.columnStride == ptrdiff_t(sizeof(float))) {
    std::memcpy(out.data(), at, out.size_bytes());
    return;
  }
  for (float& value : out) {
    if (samples_.doubles) {
      double wide;
      // Copied bytewise because numpy's strides may leave values unaligned.
      std::memcpy(&wide, at, sizeof wide);
      value = float(wide);
    } else {
      std::memcpy(&value, at, sizeof value);
    }
    at += samples_.columnStride;
  }
}

ArraySink::ArraySink(float* out, const StretchBounds& stretches, size_t firstRow, size_t rows)
    : out_(out),
      stretches_(stretches),
      firstRow_(firstRow),
      rows_(rows),
      filled_(stretches.starts.size(), 0) {}

void ArraySink::append(size_t stretch, std::span<const std::span<const float>> channels) {
  const size_t length = stretches_.end(stretch) - stretches_.begin(stretch);
  const size_t count = channels.empty() ? 0 : channels[0].size();
  if (channels.size() != rows_ || filled_[stretch] + count > length) {
    throw modhost::ModuleFault("the engine gave more computed samples than stretch " +
                               std::to_string(stretch + 1) + " holds");
  }
  for (size_t i = 0; i < rows_; ++i) {
    // With 1000 columns and firstRow 8, channel 1 goes to row 9, which begins at value 9000.
    float* row = out_ + (firstRow_ + i) * stretches_.columns;
    std::copy(channels[i].begin(), channels[i].end(),
              row + stretches_.begin(stretch) + filled_[stretch]);
  }
  filled_[stretch] += count;
}

std::vector<std::string> ArraySink::finish() {
  for (size_t s = 0; s < filled_.size(); ++s) {
    const size_t length = stretches_.end(s) - stretches_.begin(s);
    if (filled_[s] != length) {
      throw modhost::ModuleFault("the module gave " + std::to_string(filled_[s]) +
                                 " outputs for a stretch of " + std::to_string(length) +
                                 " samples");
    }
  }
  return {};
}

}  // namespace rmsnoise_python
