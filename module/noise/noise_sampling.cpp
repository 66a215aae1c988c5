// Noise during sampling: the rings live in host handles from sampling start to stop, and each
// call hands the new samples to the window (sampling_windows.h) as runs of the circular
// buffers.
#include <cstring>

#include "abi/host_values.h"
#include "framework/document.h"
#include "framework/host_services.h"
#include "framework/sampling_buffers.h"
#include "framework/sampling_events.h"
#include "framework/window_length.h"
#include "noise/noise_extension.h"
#include "noise/noise_value.h"
#include "noise/sampling_windows.h"
#include "util/resources.h"

namespace {

constexpr int32_t kMaxSamplingWindow = 16383;

void DisposeRings(NoiseSettings& r) {
  DisposeHandleAndClear(r.ringBuffer);
  DisposeHandleAndClear(r.meanRing);
}

// Room for slots + 1 floats, every one 0.0: until a ring is full, each sample takes the old
// contents of its slot out of the running sums.
Handle NewRing(int32_t slots) {
  const int32_t size = slots * 4 + 4;
  const Handle ring = HostNewHandle(size);
  if (ring != nullptr) std::memset(*ring, 0, size_t(size));
  return ring;
}

void PrepareSampling(NoiseSettings& r) {
  // Rings are sized for the window they were made with, which this replaces.
  DisposeRings(r);
  BlockInfo info{};
  DocGetBlockInfo(kSamplingBlock, &info);
  r.windowSamples = WindowSamplesFor(r.windowSeconds, info.sampleInterval);
}

void StartSampling(NoiseSettings& r) {
  DisposeRings(r);
  if (r.samplingDisabled) return;
  if (HostQueryFlag(kSkipSamplingFlag)) return;
  if (r.windowSamples <= 1) return;
  r.recordedScale = 1.0;
  r.samplingScale = 1.0;
  if (r.windowSamples > kMaxSamplingWindow) r.windowSamples = kMaxSamplingWindow;
  // A moving window without room for its means gets no sample ring either.
  if (!r.blockMode) r.meanRing = NewRing(r.windowSamples);
  if (r.blockMode || r.meanRing != nullptr) r.ringBuffer = NewRing(r.windowSamples);
  r.ringPosition = 0;
  r.ringFilled = 0;
  r.currentOutput = 0.0f;
  r.sumSqDev = 0.0;
  r.runningSum = 0.0;
}

}  // namespace

void NoiseExtension::SamplingEvent(int16_t eventCode, LocalDataType** settings) {
  static constexpr SamplingSteps<NoiseSettings> kSteps{PrepareSampling, StartSampling,
                                                       DisposeRings};
  HandleSamplingEvent(eventCode, RecordOf(settings), kSteps);
}

void NoiseExtension::Sample(NoiseSettings* r, int16_t previous, int16_t newest,
                            int16_t bufferLength, int16_t channel, float* const* rawBuffers,
                            float* const* computedBuffers) {
  const SamplingBuffers buffers =
      BuffersFor(r->sourceChannel, r->useComputed, channel, rawBuffers, computedBuffers);
  if (buffers.source == nullptr || buffers.output == nullptr) return;
  if (r->ringBuffer == nullptr) {
    ForEachNewSample(previous, newest, bufferLength,
                     [&](int32_t idx) { buffers.output[idx] = 0.0f; });
    return;
  }
  float* const ring = reinterpret_cast<float*>(*r->ringBuffer);
  const NoiseValueForm value = ValueFormOf(r->outputKind, r->samplingScale);
  const SamplingWindowState state{r->ringPosition, r->ringFilled, r->runningSum, r->sumSqDev,
                                  r->currentOutput};
  SamplingWindowState after;
  // The moving window needs its means; a ring made for block mode keeps block mode.
  if (!r->blockMode && r->meanRing != nullptr) {
    SamplingMovingWindow window(ring, reinterpret_cast<float*>(*r->meanRing), r->windowSamples,
                                value, state);
    ForEachNewRun(previous, newest, bufferLength, [&](int32_t from, int32_t count) {
      window.Push(buffers.source + from, count, buffers.output + from);
    });
    after = window.state();
  } else {
    SamplingBlockWindow window(ring, r->windowSamples, value, state);
    ForEachNewRun(previous, newest, bufferLength, [&](int32_t from, int32_t count) {
      window.Push(buffers.source + from, count, buffers.output + from);
    });
    after = window.state();
  }
  r->ringPosition = int16_t(after.position);
  r->ringFilled = int16_t(after.filled);
  r->runningSum = after.sum;
  r->sumSqDev = after.deviations;
  r->currentOutput = after.current;
}
