// Samples per second of a piece of work, timed by hand so that each benchmark can report its
// ratio to the reference loop measured in the same process.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>

// Runs work (which answers how many samples it handled) for the benchmark's iterations and
// reports samples per second and the ratio to `reference` samples per second.
inline void ReportThroughput(benchmark::State& state, const std::function<int64_t()>& work,
                             double reference) {
  int64_t samples = 0;
  double seconds = 0.0;
  for (auto _ : state) {
    const auto begin = std::chrono::steady_clock::now();
    samples += work();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  }
  const double rate = samples / seconds;
  state.counters["Msamples/s"] = rate / 1e6;
  if (reference > 0) state.counters["vs_loop"] = rate / reference;
  state.SetItemsProcessed(samples);
}

// Samples per second of a plain loop over n samples, best of a few runs.
inline double MeasureRate(const std::function<void()>& loop, int64_t n) {
  double best = 0.0;
  for (int i = 0; i < 3; ++i) {
    const auto begin = std::chrono::steady_clock::now();
    loop();
    const double s =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    if (n / s > best) best = n / s;
  }
  return best;
}
