// RMS during sampling: a ring of the last window of source values in a host handle and the
// running sum of their squares; every new sample gets one output.
#include <cmath>

#include "abi/host_values.h"
#include "framework/document.h"
#include "framework/function_settings.h"
#include "framework/host_services.h"
#include "framework/sampling_buffers.h"
#include "framework/sampling_events.h"
#include "framework/window_length.h"
#include "rms/rms_extension.h"
#include "rms/rms_value.h"
#include "util/resources.h"

namespace {

constexpr int32_t kMaxRingSamples = 32767;

double SumOfSquares(const float* ring, int32_t n, bool adjust, double o) {
  double sum = 0.0;
  for (int32_t k = 0; k < n; ++k) {
    const double v = adjust ? double(ring[k]) + o : double(ring[k]);
    sum = v * v + sum;
  }
  return sum;
}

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
  HandleSamplingEvent(eventCode, RMSRecord(settings), kSteps);
}

void RMSExtension::ComputeSampling(int16_t previous, int16_t newest, int16_t bufferLength,
                                   int16_t channel, float* const* rawBuffers,
                                   float* const* computedBuffers, LocalDataType** settings) {
  RMSSettings* r = RMSRecord(settings);
  if (r == nullptr) return;
  const SamplingBuffers buffers =
      BuffersFor(r->sourceChannel, r->useComputed, channel, rawBuffers, computedBuffers);
  if (buffers.source == nullptr || buffers.output == nullptr) return;
  if (r->ringBuffer == nullptr) {
    ForEachNewSample(previous, newest, bufferLength,
                     [&](int32_t idx) { buffers.output[idx] = Magnitude(buffers.source[idx]); });
    return;
  }
  float* ring = reinterpret_cast<float*>(*r->ringBuffer);
  const int32_t n = r->windowSamples;
  const double o = r->samplingOffsetIsZero ? 0.0 : r->samplingOffset;
  const bool adjust = !r->samplingOffsetIsZero;
  double sum = r->sumOfSquares;
  int32_t position = r->ringPosition;
  int32_t filled = r->ringFilled;
  float current = r->currentOutput;
  const bool blockMode = r->blockMode;
  ForEachNewSample(previous, newest, bufferLength, [&](int32_t idx) {
    const double x = buffers.source[idx];
    const double entering = adjust ? x + o : x;
    double out = 0.0;
    bool refresh = false;
    if (filled >= n) {
      const double leaving = adjust ? double(ring[position]) + o : double(ring[position]);
      out = leaving * leaving;
      refresh = !std::isfinite(ring[position]);
    }
    sum = (entering * entering + sum) - out;
    ring[position] = float(x);
    // A running sum keeps a non-finite value for good; once one has left the ring, the ring's
    // own values are summed afresh.
    if (refresh) sum = SumOfSquares(ring, n, adjust, o);
    if (filled < n) ++filled;
    if (++position == n) position = 0;
    if (!blockMode || filled < n || position == 0) current = RMSValue(sum, filled, o);
    buffers.output[idx] = current;
  });
  r->sumOfSquares = sum;
  r->ringPosition = int16_t(position);
  r->ringFilled = int16_t(filled);
  r->currentOutput = current;
}
