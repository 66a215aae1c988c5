// Where the raw samples of a stretch of a document come from. The document asks for one
// channel's block when the module fetches it, so a recording need not be held in memory.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace hostkit {

class SampleProvider {
 public:
  virtual ~SampleProvider() = default;
  // Whether the document channel (from 1) has samples in this stretch.
  virtual bool hasSamples(int16_t channel) const = 0;
  // Samples [first, first + out.size()) of the channel in this stretch. Throws (any
  // std::exception, its what() naming the problem) when they cannot be had.
  virtual void read(int16_t channel, int64_t first, std::span<float> out) = 0;
};

// A provider over samples held in memory: samples[i] holds channel i + 1, an empty list a
// channel without data.
std::unique_ptr<SampleProvider> MemorySamples(std::vector<std::vector<float>> samples);

}  // namespace hostkit
