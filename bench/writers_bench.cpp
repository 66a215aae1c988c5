// Samples per second through modhost's writers as a computation feeds them: 16 channels in
// blocks of 32767 samples, into a file in the temporary folder (the page cache, normally).
// CSV is counted in values, EDF and WAV in samples; each figure is the whole sink, EDF's
// spool and second pass included.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <span>
#include <vector>

#include "io/formats.h"
#include "io/recording_sink.h"

namespace {

using modhost::OutputFormat;

constexpr size_t kChannels = 16;
constexpr size_t kBlock = 32767;

// RMS-like values: positive, of a few magnitudes, every bit of the mantissa in use.
const std::vector<std::vector<float>>& Channels(size_t length) {
  static std::vector<std::vector<float>> channels;
  if (channels.empty() || channels[0].size() != length) {
    std::mt19937 random(11);
    std::lognormal_distribution<float> value(0.0f, 2.0f);
    channels.assign(kChannels, std::vector<float>(length));
    for (auto& channel : channels) {
      for (float& v : channel) v = value(random);
    }
  }
  return channels;
}

void WriteThrough(benchmark::State& state, OutputFormat format, const char* extension) {
  const size_t length = size_t(state.range(0));
  const auto& samples = Channels(length);
  modhost::RecordingLayout layout;
  for (size_t c = 0; c < kChannels; ++c) layout.channels.push_back({"c", "uV", 1000});
  layout.stretches.push_back({0, std::vector<int64_t>(kChannels, int64_t(length))});
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("modhost-writers-bench-" + std::to_string(getpid()) + extension))
                               .string();
  for (auto _ : state) {
    auto sink = modhost::CreateRecordingSink(format, path, path, layout);
    for (size_t first = 0; first < length; first += kBlock) {
      const size_t count = std::min(kBlock, length - first);
      std::vector<std::span<const float>> block;
      for (const auto& channel : samples) block.emplace_back(channel.data() + first, count);
      sink->append(0, block);
    }
    sink->finish();
  }
  std::filesystem::remove(path);
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(length * kChannels));
  state.counters["M/s"] = benchmark::Counter(double(length * kChannels) / 1e6,
                                             benchmark::Counter::kIsIterationInvariantRate);
}

void BM_WriteCsv(benchmark::State& state) {
  WriteThrough(state, OutputFormat::Csv, ".csv");
}
void BM_WriteEdf(benchmark::State& state) {
  WriteThrough(state, OutputFormat::Edf, ".edf");
}
void BM_WriteWav(benchmark::State& state) {
  WriteThrough(state, OutputFormat::Wav, ".wav");
}

BENCHMARK(BM_WriteCsv)->Arg(1 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();
// EDF and WAV are written by one thread: their rate is per core, by its CPU time (the
// system's share of writing included). CSV formats on several threads: its rate is by the
// clock.
BENCHMARK(BM_WriteEdf)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteWav)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

}  // namespace
