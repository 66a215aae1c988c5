// Faults at every point of a sampling session (prepare, start, runs of new samples, stop) of
// each function in each mode: without its ring a channel shows what the module's rules give
// (RMS the magnitude of each sample, Noise 0), and a session started afterwards gives what it
// gave without the fault.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "abi/settings.h"
#include "fault_run.h"
#include "hostkit/sampler.h"

namespace {

using hostkit::Function;

struct SamplingCase {
  const char* name;
  Function function;
  bool blockMode;
  FaultPoints points;
};

// The points: one ring each, two for Noise's moving windows; no fetch and no poll; the service
// calls of the whole session.
const SamplingCase kCases[] = {
    {"RMS_blocks", Function::RMS, true, {1, 0, 0, 6}},
    {"RMS_moving", Function::RMS, false, {1, 0, 0, 6}},
    {"Noise_blocks", Function::Noise, true, {1, 0, 0, 5}},
    {"Noise_moving", Function::Noise, false, {2, 0, 0, 7}},
};

constexpr int16_t kBufferLength = 128;
constexpr size_t kRunLengths[] = {37, 100, 5, 64, 128, 1};

std::vector<float> Samples() {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> sample(-3.0f, 2.0f);
  std::vector<float> samples;
  for (size_t length : kRunLengths) {
    for (size_t i = 0; i < length; ++i) samples.push_back(sample(random));
  }
  return samples;
}

// The session's outputs of channel 2, which shows the function of channel 1.
std::vector<float> Session(hostkit::Host& host, const std::vector<float>& samples) {
  hostkit::Sampler sampler(host, kBufferLength);
  sampler.start(0.001);
  size_t at = 0;
  for (size_t length : kRunLengths) {
    sampler.run(
        {std::vector<float>(samples.begin() + long(at), samples.begin() + long(at + length))});
    at += length;
  }
  sampler.stop();
  return sampler.output(2);
}

struct Outcome {
  std::vector<float> outputs;
  std::vector<float> again;  // of a session started once the fault is disarmed
};

Outcome RunSession(FaultRun& run, const SamplingCase& c, const std::vector<float>& samples) {
  run.doc().addChannel("In");
  run.doc().addChannel("Out");
  EXPECT_TRUE(run.host().showFunction(2, c.function));
  run.host().applySetting(2, kSetSource, int16_t(1));
  run.host().applySetting(2, kSetBlockMode, c.blockMode);
  Outcome outcome;
  run.Arm();
  outcome.outputs = Session(run.host(), samples);
  run.Disarm();
  outcome.again = Session(run.host(), samples);
  return outcome;
}

// What a channel shows without its ring.
std::vector<float> WithoutRing(const SamplingCase& c, const std::vector<float>& samples) {
  std::vector<float> outputs;
  for (float x : samples) outputs.push_back(c.function == Function::RMS ? std::fabs(x) : 0.0f);
  return outputs;
}

class SamplingFaults : public ::testing::TestWithParam<SamplingCase> {};

TEST_P(SamplingFaults, EveryPointOfASession) {
  const SamplingCase& c = GetParam();
  const std::vector<float> samples = Samples();
  const std::vector<float> withoutRing = WithoutRing(c, samples);
  for (Fault fault : kAllFaults) {
    WalkPoints<Outcome>(
        fault, c.points, [&](FaultRun& run) { return RunSession(run, c, samples); },
        [&](int k, const Outcome& counted, const RunRecord& countedRecord, const Outcome& faulted,
            const RunRecord& record) {
          ASSERT_NE(counted.outputs, withoutRing) << "the session must show its rings";
          EXPECT_EQ(faulted.again, counted.outputs) << "the session started again differs";
          if (fault == Fault::Allocation) {
            // Noise's moving window takes its ring of means first, then its ring of samples;
            // either missing leaves the channel without a ring.
            EXPECT_LE(k, c.function == Function::Noise && !c.blockMode ? 2 : 1);
            EXPECT_EQ(faulted.outputs, withoutRing);
            EXPECT_TRUE(record.reports.empty()) << "sampling reports nothing";
          } else {
            ASSERT_EQ(fault, Fault::Throw) << "sampling neither fetches nor polls";
            // A throw before the ring was made leaves the channel without one; after it, the
            // session goes on as without the fault.
            EXPECT_TRUE(faulted.outputs == counted.outputs || faulted.outputs == withoutRing);
            ExpectReportsAfterAThrow(countedRecord, record);
          }
        });
  }
}

INSTANTIATE_TEST_SUITE_P(BothFunctions, SamplingFaults, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
