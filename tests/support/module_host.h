// A reference host with the real module loaded from the build tree, for tests that go through
// the module's entries. The contract checks are asserted empty when the fixture ends.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "abi/selectors.h"
#include "hostkit/host.h"
#include "toolbox/memory.h"

class ModuleHostTest : public ::testing::Test {
 protected:
  ModuleHostTest() : host_(std::make_unique<hostkit::Module>(RMSNOISE_MODULE_PATH)) {
    host_.assignExtensionRefs();
  }
  void TearDown() override {
    for (const std::string& breach : host_.breaches()) ADD_FAILURE() << breach;
  }

  hostkit::Host& host() { return host_; }
  hostkit::Document& doc() { return host_.document(); }

  Handle SettingsOf(int16_t channel) { return doc().shown(channel)->settings; }

  // Selector 8 for a stretch of a block, into a copy of the block's output that starts as
  // `fill`; answers the whole output block.
  std::vector<float> ComputeRequest(int16_t channel, int16_t block, int16_t start, int16_t end,
                                    bool alignTrailing, float fill = -12345.0f) {
    const int32_t length = doc().blockLength(block);
    Handle output = NewHandle(length * int32_t(sizeof(float)));
    float* out = reinterpret_cast<float*>(*output);
    for (int32_t i = 0; i < length; ++i) out[i] = fill;
    SelectorParams p{};
    p.computeRecorded.settings = SettingsOf(channel);
    p.computeRecorded.ownData = doc().rawData(channel, block);
    p.computeRecorded.output = output;
    p.computeRecorded.block = block;
    p.computeRecorded.start = start;
    p.computeRecorded.end = end;
    p.computeRecorded.alignTrailing = alignTrailing;
    host_.call(doc().shown(channel)->function, kSelComputeRecorded, p);
    std::vector<float> result(out, out + length);
    DisposeHandle(output);
    return result;
  }

  // Selector 14 with an event code.
  void SamplingEvent(int16_t channel, int16_t code) {
    SelectorParams p{};
    p.samplingEvent.settings = SettingsOf(channel);
    p.samplingEvent.eventCode = code;
    host_.call(doc().shown(channel)->function, kSelSamplingEvent, p);
  }

 private:
  hostkit::Host host_;
};

// Circular sampling buffers of every channel, fed a run of new samples at a time.
class SamplingBuffers {
 public:
  explicit SamplingBuffers(int16_t length)
      : length_(length), raw_(kSamplingChannels), computed_(kSamplingChannels) {
    for (auto& b : raw_) b.assign(size_t(length), 0.0f);
    for (auto& b : computed_) b.assign(size_t(length), 0.0f);
  }

  // Writes the next samples of channel `source` (raw), then hands them to the function of
  // `channel` with selector 15; answers the outputs written for them.
  std::vector<float> Run(hostkit::Host& host, int16_t channel, Handle settings,
                         hostkit::Function function, int16_t source,
                         const std::vector<float>& samples, bool intoComputed = false) {
    std::vector<float>& in = intoComputed ? computed_[source - 1] : raw_[source - 1];
    int32_t idx = last_;
    for (float x : samples) {
      idx = (idx + 1) % length_;
      in[size_t(idx)] = x;
    }
    SelectorParams p{};
    p.computeSampling.settings = settings;
    p.computeSampling.previous = int16_t(last_);
    p.computeSampling.newest = int16_t(idx);
    p.computeSampling.bufferLength = length_;
    p.computeSampling.channel = channel;
    for (int c = 0; c < kSamplingChannels; ++c) {
      p.computeSampling.rawBuffers[c] = raw_[size_t(c)].data();
      p.computeSampling.computedBuffers[c] = computed_[size_t(c)].data();
    }
    host.call(function, kSelComputeSampling, p);
    std::vector<float> outputs;
    if (channel < 1 || channel > kSamplingChannels) {
      last_ = idx;
      return outputs;
    }
    int32_t at = last_;
    for (size_t k = 0; k < samples.size(); ++k) {
      at = (at + 1) % length_;
      outputs.push_back(computed_[size_t(channel - 1)][size_t(at)]);
    }
    last_ = idx;
    return outputs;
  }

  const std::vector<float>& computed(int16_t channel) const {
    return computed_[size_t(channel - 1)];
  }

 private:
  int16_t length_;
  int32_t last_ = 0;
  std::vector<std::vector<float>> raw_;
  std::vector<std::vector<float>> computed_;
};

// Relative agreement of two values, with an absolute floor for values near zero.
inline ::testing::AssertionResult Near(double expected, double actual, double scale) {
  if (std::isnan(expected) && std::isnan(actual)) return ::testing::AssertionSuccess();
  if (std::isinf(expected) && expected == actual) return ::testing::AssertionSuccess();
  const double tolerance = 2e-5 * std::max(scale, std::fabs(expected)) + 1e-6;
  if (std::fabs(expected - actual) <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "expected " << expected << ", got " << actual;
}
