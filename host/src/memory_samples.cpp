/*
 * Serves samples held in memory through the SampleProvider interface, with channel 1 in the first
 * vector.
 */
#include <algorithm>
#include <stdexcept>

#include "hostkit/sample_provider.h"

namespace hostkit {

namespace {

class HeldSamples : public SampleProvider {
 public:
  explicit HeldSamples(std::vector<std::vector<float>> samples) : samples_(std::move(samples)) {}

  bool hasSamples(int16_t channel) const override {
    // The lower bound is tested first, so channel - 1 cannot be a negative index. An empty vector
    // counts as having no samples.
    return channel >= 1 && size_t(channel) <= samples_.size() && !samples_[channel - 1].empty();
  }

  void read(int16_t channel, int64_t first, std::span<float> out) override {
    if (!hasSamples(channel)) throw std::out_of_range("the channel has no samples here");
    const std::vector<float>& held = samples_[channel - 1];
    // A request is served whole or not at all: with 100 samples held, 10 from 90 pass and 10 from
    // 91 throw.
    if (first < 0 || size_t(first) + out.size() > held.size()) {
      throw std::out_of_range("samples outside the stretch");
    }
    std::copy_n(held.begin() + first, out.size(), out.begin());
  }

 private:
  std::vector<std::vector<float>> samples_;
};

}  // namespace

std::unique_ptr<SampleProvider> MemorySamples(std::vector<std::vector<float>> samples) {
  return std::make_unique<HeldSamples>(std::move(samples));
}

}  // namespace hostkit
