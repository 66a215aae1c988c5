/*
 * Drives the Noise function through the host: settings go out one message at a time, and a compute
 * request is filled in by hand so that a test picks its range and alignment. Results come back as
 * one request's raw block or as the host's computed blocks joined in order, and Close judges
 * single samples.
 */
#include "noise_host.h"

#include <cmath>

#include "abi/settings.h"
#include "toolbox/memory.h"

using hostkit::Function;

NoiseHostTest::NoiseHostTest() : host_(std::make_unique<hostkit::Module>(RMSNOISE_MODULE_PATH)) {
  host_.assignExtensionRefs();
}

// Non-fatal failures, so one breach does not hide the next.
void NoiseHostTest::TearDown() {
  for (const std::string& breach : host_.breaches()) ADD_FAILURE() << breach;
}

void NoiseHostTest::ShowNoise(int16_t channel, const NoiseChannelSettings& s) {
  // A failure here leaves only this helper: no settings are sent, but the calling test runs on.
  ASSERT_TRUE(host_.showFunction(channel, Function::Noise));
  Apply(channel, s);
}

void NoiseHostTest::Apply(int16_t channel, const NoiseChannelSettings& s) {
  host_.applySetting(channel, kSetSource, s.source);
  host_.applySetting(channel, kSetUseComputed, s.useComputed);
  host_.applySetting(channel, kSetWindowChoice, int16_t(9));
  // The length travels in seconds: 5 samples go out as 0.005.
  host_.applySetting(channel, kSetCustomSeconds, s.n * kInterval);
  host_.applySetting(channel, kSetBlockMode, s.blockMode);
  host_.applySetting(channel, kSetOutputKind, int16_t(s.power ? 1 : 0));
}

std::vector<float> NoiseHostTest::Request(int16_t channel, int16_t block, int32_t start,
                                          int32_t end, bool alignTrailing, float fill) {
  const int32_t length = doc().blockLength(block);
  Handle output = NewHandle(length * int32_t(sizeof(float)));
  float* out = reinterpret_cast<float*>(*output);
  // Samples the call leaves alone keep this value, which exposes writes outside start..end.
  std::fill(out, out + length, fill);
  SelectorParams p{};
  p.computeRecorded.settings = SettingsOf(channel);
  p.computeRecorded.ownData = doc().rawData(channel, block);
  p.computeRecorded.output = output;
  p.computeRecorded.block = block;
  p.computeRecorded.start = int16_t(start);
  p.computeRecorded.end = int16_t(end);
  p.computeRecorded.alignTrailing = alignTrailing;
  host_.call(Function::Noise, kSelComputeRecorded, p);
  std::vector<float> result(out, out + length);
  DisposeHandle(output);
  return result;
}

std::vector<float> NoiseHostTest::Computed(int16_t channel, const std::vector<int16_t>& blocks) {
  std::vector<float> joined;
  for (int16_t block : blocks) {
    const std::vector<float> samples = host_.computed(channel, block);
    joined.insert(joined.end(), samples.begin(), samples.end());
  }
  return joined;
}

::testing::AssertionResult Close(double expected, float actual, double scale, double relative) {
  if (std::isnan(expected) && std::isnan(actual)) return ::testing::AssertionSuccess();
  // Equal infinities subtract to NaN, which would fail the tolerance test below.
  if (std::isinf(expected) && expected == double(actual)) return ::testing::AssertionSuccess();
  // With scale 1 and relative 1e-5, an expected 0.001 allows 1e-5 and an expected 200 allows
  // 0.002.
  const double tolerance = relative * std::max(std::fabs(expected), scale);
  if (std::fabs(expected - double(actual)) <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "expected " << expected << ", got " << actual << " (tolerance " << tolerance << ")";
}
