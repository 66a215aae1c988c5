// RMS through Main1 and the reference host over ten million samples in blocks of 32767, and
// during sampling in runs of 1000, against a plain loop over the same samples.
#include <benchmark/benchmark.h>

#include "bench_document.h"
#include "reference_loops.h"
#include "sampling_runs.h"
#include "throughput.h"

namespace {

const std::vector<float>& Samples() {
  static const std::vector<float> x = BenchSamples(kBenchSamples);
  return x;
}

double LoopRate(int32_t n) {
  std::vector<float> out(Samples().size());
  return MeasureRate([&] { ReferenceMovingRMS(Samples(), n, out); }, kBenchSamples);
}

void RMSRecorded(benchmark::State& state) {
  const int32_t window = int32_t(state.range(0));
  const bool blockMode = state.range(1) != 0;
  const double reference = LoopRate(window);
  BenchDocument doc(hostkit::Function::RMS, Samples());
  doc.Configure(window, blockMode);
  ReportThroughput(
      state, [&] { return doc.ComputeAll(); }, reference);
}

void RMSSampling(benchmark::State& state) {
  const int32_t window = int32_t(state.range(0));
  const double reference = LoopRate(window);
  BenchDocument doc(hostkit::Function::RMS, {0.0f});
  doc.Configure(window, false);
  SamplingRuns runs(doc.host(), hostkit::Function::RMS, Samples(), 1000);
  ReportThroughput(
      state, [&] { return runs.RunAll(); }, reference);
}

BENCHMARK(RMSRecorded)
    ->ArgNames({"window", "block"})
    ->ArgsProduct({{4, 100, 10000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(RMSSampling)->ArgName("window")->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
