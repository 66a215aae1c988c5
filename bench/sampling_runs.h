// Feeds samples to a function channel through circular buffers in runs of a fixed length,
// with selector 15 after each run, as a host does while sampling.
#pragma once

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
      for (int16_t k = 0; k < runLength_; ++k) {
        last = (last + 1) % kBufferLength;
        raw_[0][size_t(last)] = samples_[at + size_t(k)];
      }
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
