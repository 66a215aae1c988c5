// A reference host with the real module and one stretch of random samples, and the selector 8
// and 15 calls the benchmarks time.
#pragma once

#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "hostkit/host.h"
#include "hostkit/sampler.h"
#include "toolbox/memory.h"

constexpr int32_t kBenchSamples = 10'000'000;
constexpr double kBenchInterval = 0.001;

// The samples of every benchmark: read from the float32 file that RMSNOISE_BENCH_SAMPLES
// names (so that other tools can be timed on the same data), or made from a fixed seed.
inline std::vector<float> BenchSamples(int32_t count) {
  if (const char* path = std::getenv("RMSNOISE_BENCH_SAMPLES")) {
    std::vector<float> x(static_cast<size_t>(count));
    std::ifstream file(path, std::ios::binary);
    file.read(reinterpret_cast<char*>(x.data()), std::streamsize(x.size() * sizeof(float)));
    if (file.gcount() != std::streamsize(x.size() * sizeof(float))) {
      throw std::runtime_error(std::string(path) + " holds fewer than the samples benchmarked");
    }
    return x;
  }
  std::mt19937 random(42);
  std::normal_distribution<float> noise(0.0f, 1.0f);
  std::vector<float> x(static_cast<size_t>(count));
  for (float& v : x) v = noise(random);
  return x;
}

// Channel 1 holds the samples; channel 2 shows the function of channel 1.
class BenchDocument {
 public:
  BenchDocument(hostkit::Function function, const std::vector<float>& samples)
      : host_(std::make_unique<hostkit::Module>(RMSNOISE_MODULE_PATH)), function_(function) {
    host_.assignExtensionRefs();
    host_.document().addChannel("Source");
    host_.document().addChannel("Computed");
    host_.document().addStretch(kBenchInterval, {samples, {}});
    // Every decoded block is kept, as by a host that holds its recording in memory, so that a
    // pass times the module and the host's calls, not the host decoding its stretch again.
    host_.document().setCacheLimit(samples.size() * sizeof(float) + kMaxBlockLength * 4);
    host_.showFunction(2, function);
    host_.applySetting(2, 8193, int16_t(1));
    output_ = NewHandle(kMaxBlockLength * 4);
  }
  ~BenchDocument() { DisposeHandle(output_); }

  hostkit::Host& host() { return host_; }

  void Configure(int32_t windowSamples, bool blockMode) {
    host_.applySetting(2, 8195, int16_t(9));
    host_.applySetting(2, 8196, windowSamples * kBenchInterval);
    host_.applySetting(2, 8197, blockMode);
  }

  // Selector 8 over every block; answers the number of outputs.
  int64_t ComputeAll() {
    hostkit::Document& doc = host_.document();
    int64_t outputs = 0;
    for (int16_t b = 1; b <= doc.blockCount(); ++b) {
      SelectorParams p{};
      const int16_t length = int16_t(doc.blockLength(b));
      p.computeRecorded = {doc.shown(2)->settings, doc.rawData(2, b), output_, 0, b, 0, length, 0};
      host_.call(function_, kSelComputeRecorded, p);
      outputs += length;
    }
    return outputs;
  }

 private:
  hostkit::Host host_;
  hostkit::Function function_;
  Handle output_;
};
