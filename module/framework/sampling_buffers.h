// The circular sampling buffers of one selector 15 call.
#pragma once

#include <algorithm>
#include <cstdint>

#include "abi/selectors.h"

// The source and output buffers of a function channel, or nulls when either channel lies
// outside the tables (then nothing is read or written).
struct SamplingBuffers {
  const float* source = nullptr;
  float* output = nullptr;
};

inline SamplingBuffers BuffersFor(int16_t sourceChannel, bool useComputed, int16_t channel,
                                  float* const* rawBuffers, float* const* computedBuffers) {
  if (sourceChannel < 1 || sourceChannel > kSamplingChannels || channel < 1 ||
      channel > kSamplingChannels) {
    return {};
  }
  float* const* sources = useComputed ? computedBuffers : rawBuffers;
  return {sources[sourceChannel - 1], computedBuffers[channel - 1]};
}

// Calls handle(idx) for every new sample: the indices after previous up to and including
// newest, wrapping at bufferLength; newest equal to previous is a whole turn. Indices outside
// the buffers hand over nothing.
template <class Handler>
void ForEachNewSample(int16_t previous, int16_t newest, int16_t bufferLength, Handler handle) {
  if (bufferLength <= 0 || previous < 0 || previous >= bufferLength || newest < 0 ||
      newest >= bufferLength) {
    return;
  }
  int32_t idx = previous;
  do {
    ++idx;
    if (idx == bufferLength) idx = 0;
    handle(idx);
  } while (idx != newest);
}

// Calls handle(first, count) for the new samples as runs of consecutive indices: the same
// indices as ForEachNewSample, in the same order, in at most two runs.
template <class Handler>
void ForEachNewRun(int16_t previous, int16_t newest, int16_t bufferLength, Handler handle) {
  if (bufferLength <= 0 || previous < 0 || previous >= bufferLength || newest < 0 ||
      newest >= bufferLength) {
    return;
  }
  int32_t total = newest - previous;
  if (total <= 0) total += bufferLength;
  const int32_t start = previous + 1 == bufferLength ? 0 : previous + 1;
  const int32_t first = std::min(total, bufferLength - start);
  handle(start, first);
  if (total > first) handle(0, total - first);
}
