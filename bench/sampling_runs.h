// Feeds samples to a function channel through circular buffers in runs of a fixed length,
// with selector 15 after each run, as a host does while sampling.
#pragma once

#include <algorithm>
#include <vector>

#include "hostkit/host.h"

class SamplingRuns {
 public:
  // Channel 1 is sampled; channel 2 shows the function.
  SamplingRuns(hostkit::Host& host, hostkit::Function function, const std::vector<float>& samples,
               int16_t runLength)
      : host_(host), function_(function), samples_(samples), runLength_(runLength) {
    for (auto& b : raw_) b.assign(kBufferLength, 0.0f);
    for (auto& b : computed_) b.assign(kBufferLength, 0.0f);
    host_.document().setSamplingBlock(0.001);
  }

  // One sampling session over all samples; answers how many were handled.
  int64_t RunAll() {
    Event(kSamplingPrepare);
    Event(kSamplingStart);
    int32_t last = kBufferLength - 1;
    SelectorParams p{};
    p.computeSampling.settings = host_.document().shown(2)->settings;
    p.computeSampling.bufferLength = kBufferLength;
    p.computeSampling.channel = 2;
    for (int c = 0; c < kSamplingChannels; ++c) {
      p.computeSampling.rawBuffers[c] = raw_[size_t(c)].data();
      p.computeSampling.computedBuffers[c] = computed_[size_t(c)].data();
    }
    for (size_t at = 0; at + size_t(runLength_) <= samples_.size(); at += size_t(runLength_)) {
      const int32_t previous = last;
      // The run goes in after the last sample, in two pieces where it wraps.
      const int32_t first = (last + 1) % kBufferLength;
      const int32_t head = std::min<int32_t>(runLength_, kBufferLength - first);
      const auto from = samples_.begin() + long(at);
      std::copy_n(from, head, raw_[0].begin() + first);
      std::copy_n(from + head, runLength_ - head, raw_[0].begin());
      last = (first + runLength_ - 1) % kBufferLength;
      p.computeSampling.previous = int16_t(previous);
      p.computeSampling.newest = int16_t(last);
      host_.call(function_, kSelComputeSampling, p);
    }
    Event(kSamplingStop);
    return int64_t(samples_.size() / size_t(runLength_) * size_t(runLength_));
  }

 private:
  static constexpr int16_t kBufferLength = 8192;

  void Event(int16_t code) {
    SelectorParams p{};
    p.samplingEvent.settings = host_.document().shown(2)->settings;
    p.samplingEvent.eventCode = code;
    host_.call(function_, kSelSamplingEvent, p);
  }

  hostkit::Host& host_;
  hostkit::Function function_;
  const std::vector<float>& samples_;
  int16_t runLength_;
  std::vector<float> raw_[kSamplingChannels];
  std::vector<float> computed_[kSamplingChannels];
};
