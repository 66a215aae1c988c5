// RMS during sampling: a ring of the last window of source values in a host handle and the
// running sum of their squares; every new sample gets one output.
#include <span>

#include "abi/host_values.h"
#include "framework/document.h"
#include "framework/function_settings.h"
#include "framework/host_services.h"
#include "framework/sampling_buffers.h"
#include "framework/sampling_events.h"
#include "framework/window_length.h"
#include "rms/rms_extension.h"
#include "rms/rms_value.h"
#include "rms/rms_window.h"
#include "util/resources.h"

namespace {

constexpr int32_t kMaxRingSamples = 32767;

void PrepareSampling(RMSSettings& r) {
  // The ring is sized at start for the window worked out here; one still held would not fit a
  // new window.
  DisposeHandleAndClear(r.ringBuffer);
  const SettingsView s = ViewOf(r);
  KeepOwnSourceRaw(s);
  BlockInfo info;
  DocGetBlockInfo(kSamplingBlock, &info);
  r.windowSamples = WindowSamplesFor(r.windowSeconds, info.sampleInterval);
  r.samplingOffset = 0.0;
  ScalingInfo scaling{};
  FetchSourceScaling(s, kSamplingBlock, scaling);
  if (scaling.valid) r.samplingOffset = scaling.offset / (scaling.scale * scaling.secondScale);
  r.samplingOffsetIsZero = r.samplingOffset == 0.0;
}

void StartSampling(RMSSettings& r) {
  if (r.samplingDisabled) return;
  if (HostQueryFlag(kSkipSamplingFlag)) return;
  if (r.windowSamples <= 1) return;
  if (r.windowSamples > kMaxRingSamples) r.windowSamples = kMaxRingSamples;
  // A start without a stop in between must not lose the ring it already holds.
  DisposeHandleAndClear(r.ringBuffer);
  r.ringBuffer = HostNewHandle(r.windowSamples * 4 + 4);
  r.ringPosition = 0;
  r.ringFilled = 0;
  r.currentOutput = 0.0f;
  r.sumOfSquares = 0.0;
}

void StopSampling(RMSSettings& r) {
  DisposeHandleAndClear(r.ringBuffer);
}

}  // namespace

void RMSExtension::SamplingEvent(int16_t eventCode, LocalDataType** settings) {
  static constexpr SamplingSteps<RMSSettings> kSteps{PrepareSampling, StartSampling, StopSampling};
  HandleSamplingEvent(eventCode, RecordOf(settings), kSteps);
}

void RMSExtension::Sample(RMSSettings* r, int16_t previous, int16_t newest, int16_t bufferLength,
                          int16_t channel, float* const* rawBuffers,
                          float* const* computedBuffers) {
  const SamplingBuffers buffers =
      BuffersFor(r->sourceChannel, r->useComputed, channel, rawBuffers, computedBuffers);
  if (buffers.source == nullptr || buffers.output == nullptr) return;
  if (r->ringBuffer == nullptr) {
    ForEachNewSample(previous, newest, bufferLength,
                     [&](int32_t idx) { buffers.output[idx] = Magnitude(buffers.source[idx]); });
    return;
  }
  const std::span<float> slots(reinterpret_cast<float*>(*r->ringBuffer), size_t(r->windowSamples));
  const double offset = r->samplingOffsetIsZero ? 0.0 : r->samplingOffset;
  RMSRing ring(slots, offset, r->blockMode,
               {r->sumOfSquares, r->ringPosition, r->ringFilled, r->currentOutput});
  ForEachNewRun(previous, newest, bufferLength, [&](int32_t first, int32_t count) {
    ring.Push({buffers.source + first, size_t(count)}, {buffers.output + first, size_t(count)});
  });
  const RingState& state = ring.state();
  r->sumOfSquares = state.sum;
  r->ringPosition = int16_t(state.position);
  r->ringFilled = int16_t(state.filled);
  r->currentOutput = state.current;
}
