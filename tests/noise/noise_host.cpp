#include "noise_host.h"

#include <cmath>

#include "framework/setting_codes.h"
#include "toolbox/memory.h"

using hostkit::Function;

NoiseHostTest::NoiseHostTest() : host_(std::make_unique<hostkit::Module>(RMSNOISE_MODULE_PATH)) {
  host_.assignExtensionRefs();
}

void NoiseHostTest::TearDown() {
  for (const std::string& breach : host_.breaches()) ADD_FAILURE() << breach;
}

void NoiseHostTest::ShowNoise(int16_t channel, const NoiseChannelSettings& s) {
  ASSERT_TRUE(host_.showFunction(channel, Function::Noise));
  Apply(channel, s);
}

void NoiseHostTest::Apply(int16_t channel, const NoiseChannelSettings& s) {
  host_.applySetting(channel, kSetSource, s.source);
  host_.applySetting(channel, kSetUseComputed, s.useComputed);
  host_.applySetting(channel, kSetWindowChoice, int16_t(9));
  host_.applySetting(channel, kSetCustomSeconds, s.n * kInterval);
  host_.applySetting(channel, kSetBlockMode, s.blockMode);
  host_.applySetting(channel, kSetOutputKind, int16_t(s.power ? 1 : 0));
}

std::vector<float> NoiseHostTest::Request(int16_t channel, int16_t block, int32_t start,
                                          int32_t end, bool alignTrailing, float fill) {
  const int32_t length = doc().blockLength(block);
  Handle output = NewHandle(length * int32_t(sizeof(float)));
  float* out = reinterpret_cast<float*>(*output);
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

void NoiseHostTest::SamplingEvent(int16_t channel, int16_t code) {
  SelectorParams p{};
  p.samplingEvent.settings = SettingsOf(channel);
  p.samplingEvent.eventCode = code;
  host_.call(Function::Noise, kSelSamplingEvent, p);
}

SamplingRun::SamplingRun(int16_t bufferLength)
    : length_(bufferLength),
      raw_(kSamplingChannels, std::vector<float>(size_t(bufferLength), 0.0f)),
      computed_(kSamplingChannels, std::vector<float>(size_t(bufferLength), 0.0f)) {}

std::vector<float> SamplingRun::Feed(hostkit::Host& host, int16_t channel, int16_t source,
                                     const std::vector<float>& samples, int16_t outputChannel) {
  int32_t idx = last_;
  for (float x : samples) {
    idx = (idx + 1) % length_;
    raw_[size_t(source - 1)][size_t(idx)] = x;
  }
  SelectorParams p{};
  p.computeSampling.settings = host.document().shown(channel)->settings;
  p.computeSampling.previous = int16_t(last_);
  p.computeSampling.newest = int16_t(idx);
  p.computeSampling.bufferLength = length_;
  p.computeSampling.channel = outputChannel != 0 ? outputChannel : channel;
  for (size_t c = 0; c < size_t(kSamplingChannels); ++c) {
    p.computeSampling.rawBuffers[c] = raw_[c].data();
    p.computeSampling.computedBuffers[c] = computed_[c].data();
  }
  host.call(Function::Noise, kSelComputeSampling, p);
  std::vector<float> outputs;
  for (size_t k = 0; k < samples.size(); ++k) {
    outputs.push_back(computed_[size_t(channel - 1)][size_t((last_ + 1 + int32_t(k)) % length_)]);
  }
  last_ = idx;
  return outputs;
}

::testing::AssertionResult Close(double expected, float actual, double scale, double relative) {
  const double tolerance = relative * std::max(std::fabs(expected), scale);
  if (std::fabs(expected - double(actual)) <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "expected " << expected << ", got " << actual << " (tolerance " << tolerance << ")";
}
