// Noise through Main2 and the reference host over ten million samples in blocks of 32767, and
// during sampling in runs of 1000, against plain loops over the same samples: the moving
// standard deviation for the moving window, two passes over each window for block mode.
#include <benchmark/benchmark.h>

#include "bench_document.h"
#include "reference_loops.h"
#include "sampling_runs.h"
#include "throughput.h"

namespace {

constexpr uint16_t kSetOutputKind = 8198;

const std::vector<float>& Samples() {
  static const std::vector<float> x = BenchSamples(kBenchSamples);
  return x;
}

double LoopRate(int32_t n, bool blockMode) {
  std::vector<float> out(Samples().size());
  return MeasureRate(
      [&] {
        if (blockMode) {
          ReferenceBlockSD(Samples(), n, out);
        } else {
          ReferenceMovingSD(Samples(), n, out);
        }
      },
      kBenchSamples);
}

void NoiseRecorded(benchmark::State& state) {
  const int32_t window = int32_t(state.range(0));
  const bool blockMode = state.range(1) != 0;
  const double reference = LoopRate(window, blockMode);
  BenchDocument doc(hostkit::Function::Noise, Samples());
  doc.Configure(window, blockMode);
  doc.host().applySetting(2, kSetOutputKind, int16_t(state.range(2)));
  ReportThroughput(
      state, [&] { return doc.ComputeAll(); }, reference);
}

void NoiseSampling(benchmark::State& state) {
  const int32_t window = int32_t(state.range(0));
  const bool blockMode = state.range(1) != 0;
  const double reference = LoopRate(window, blockMode);
  BenchDocument doc(hostkit::Function::Noise, {0.0f});
  doc.Configure(window, blockMode);
  SamplingRuns runs(doc.host(), hostkit::Function::Noise, Samples(), 1000);
  ReportThroughput(
      state, [&] { return runs.RunAll(); }, reference);
}

BENCHMARK(NoiseRecorded)
    ->ArgNames({"window", "block", "kind"})
    ->ArgsProduct({{4, 100, 10000}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(NoiseSampling)
    ->ArgNames({"window", "block"})
    ->ArgsProduct({{4, 100, 10000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
