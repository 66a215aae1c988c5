// Noise during sampling: trailing windows over the samples since sampling started. A ring in a
// host handle keeps the last windowSamples source samples and, for the moving window, a second
// ring the mean that each of them entered the sum of squared deviations with.
//
// A value that is not finite stays in a plain running sum for good. The moving window looks at
// each sample and mean where they leave, and a value that is not finite leaving hands the sums
// to the split form (running_sum.h), summed afresh from the rings, until the end of the call;
// block mode, which reads its running sum only when a window completes, sums that window
// afresh then if the sum is not finite.
#include <cmath>
#include <cstring>

#include "abi/host_values.h"
#include "framework/document.h"
#include "framework/host_services.h"
#include "framework/sampling_buffers.h"
#include "framework/sampling_events.h"
#include "framework/window_length.h"
#include "noise/noise_extension.h"
#include "noise/noise_value.h"
#include "noise/running_sum.h"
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
  HandleSamplingEvent(eventCode, NoiseRecord(settings), kSteps);
}

void NoiseExtension::ComputeSampling(int16_t previous, int16_t newest, int16_t bufferLength,
                                     int16_t channel, float* const* rawBuffers,
                                     float* const* computedBuffers, LocalDataType** settings) {
  NoiseSettings* r = NoiseRecord(settings);
  if (r == nullptr) return;
  const SamplingBuffers buffers =
      BuffersFor(r->sourceChannel, r->useComputed, channel, rawBuffers, computedBuffers);
  if (buffers.source == nullptr || buffers.output == nullptr) return;
  if (r->ringBuffer == nullptr) {
    ForEachNewSample(previous, newest, bufferLength,
                     [&](int32_t idx) { buffers.output[idx] = 0.0f; });
    return;
  }
  float* const ring = reinterpret_cast<float*>(*r->ringBuffer);
  // The moving window needs its means; a ring made for block mode keeps block mode.
  float* const means =
      !r->blockMode && r->meanRing != nullptr ? reinterpret_cast<float*>(*r->meanRing) : nullptr;
  const NoiseValueForm value = ValueFormOf(r->outputKind, r->samplingScale);
  const int32_t n = r->windowSamples;
  // Once the ring is full the count stays n, and the divisions by it are made once.
  const NoiseValuesOver valueWhenFull(value, n);
  const double perSampleWhenFull = 1.0 / double(n);
  int32_t position = r->ringPosition;
  int32_t filled = r->ringFilled;
  RunningSum sum(r->runningSum);
  RunningSum deviations(r->sumSqDev);
  float current = r->currentOutput;
  // The rings as they stand, summed afresh: the samples, and their squared deviations from the
  // means they entered with (slots not yet written hold 0.0 in both).
  const auto samplesAfresh = [&](SplitSum& fresh) {
    for (int32_t k = 0; k < n; ++k) fresh.Add(ring[k]);
    return true;
  };
  const auto deviationsAfresh = [&](SplitSum& fresh) {
    for (int32_t k = 0; k < n; ++k) {
      const double d = double(ring[k]) - double(means[k]);
      fresh.Add(d * d);
    }
    return true;
  };
  ForEachNewSample(previous, newest, bufferLength, [&](int32_t idx) {
    const double x = buffers.source[idx];
    const double old = ring[position];
    ring[position] = float(x);
    const bool full = filled == n;
    if (!full) ++filled;
    if (means != nullptr) {
      const double oldMean = means[position];
      // Not finite when the leaving sample or its mean is not.
      const double out = old - oldMean;
      double shown;
      if (!sum.split() && !deviations.split() && std::isfinite(out)) {
        // The stored mean in both terms, so that the sample leaves the sum with the term it
        // entered with.
        sum.SetPlain((x + sum.plain()) - old);
        const float stored =
            float(full ? sum.plain() * perSampleWhenFull : sum.plain() / double(filled));
        means[position] = stored;
        const double in = x - double(stored);
        deviations.SetPlain((in * in + deviations.plain()) - out * out);
        shown = deviations.plain();
      } else {
        sum.Slide(x, old, samplesAfresh);
        const float stored =
            float(full ? sum.Value() * perSampleWhenFull : sum.Value() / double(filled));
        means[position] = stored;
        const double in = x - double(stored);
        deviations.Slide(in * in, out * out, deviationsAfresh);
        shown = deviations.Value();
      }
      if (++position == n) position = 0;
      current = full ? valueWhenFull(shown) : value(shown, filled);
    } else {
      sum.SetPlain((x + sum.plain()) - old);
      if (++position == n) {
        position = 0;
        // The ring holds the window just completed.
        if (!std::isfinite(sum.plain())) {
          double fresh = 0.0;
          for (int32_t k = 0; k < n; ++k) fresh += double(ring[k]);
          sum.SetPlain(fresh);
        }
        const double mean = sum.plain() / double(filled);
        double squares = 0.0;
        for (int32_t k = 0; k < filled; ++k) {
          const double d = double(ring[k]) - mean;
          squares += d * d;
        }
        deviations.SetPlain(squares);
        current = value(squares, filled);
      }
    }
    buffers.output[idx] = current;
  });
  r->ringPosition = int16_t(position);
  r->ringFilled = int16_t(filled);
  r->runningSum = sum.Value();
  r->sumSqDev = deviations.Value();
  r->currentOutput = current;
}
