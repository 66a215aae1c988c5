// Long live-sampling sessions of both functions in both modes, in runs of random length
// through the host's circular buffers, compared at random samples with the trailing windows
// summed afresh. The running sums carry their rounding for the whole session; the largest
// relative error seen is reported and bounded.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "abi/settings.h"
#include "module_host.h"
#include "soak_signal.h"
#include "trailing_oracle.h"

namespace {

using hostkit::Function;

// Samples per session: 10^8 in optimised builds, fewer under the sanitizers (the test's
// CMakeLists sets it per build).
constexpr int64_t kSessionSamples = SOAK_SESSION_SAMPLES;
// Samples between comparisons, on average.
constexpr int64_t kMeanGap = 20000;
constexpr int16_t kBufferLength = 30011;
constexpr double kInterval = 0.001;
// A float output lies within 2^-24 (6e-8) of its value; this leaves room for the rounding of
// the double sums and for a stored mean one float step off the exact one's, and fails a sum
// that drifts (a sample leaving with a term other than the one it entered with gives 1e-4).
constexpr double kBound = 1e-6;

struct Session {
  const char* name;
  Function function;
  bool blockMode;
  int32_t n;
};

void PrintTo(const Session& s, std::ostream* os) {
  *os << s.name << ", window " << s.n;
}

// The output at sample t, from the definitions.
double Expected(const Session& s, const SampleHistory& x, int64_t t) {
  const int64_t last = LastCompleted(t, s.n);
  if (s.function == Function::RMS) {
    // Block mode shows the growing window until the first one completes.
    if (!s.blockMode || last < 0) return RMSOver(x, WindowStart(t, s.n), t);
    return RMSOver(x, last - s.n + 1, last);
  }
  if (!s.blockMode) return MovingNoiseAt(x, t, s.n);
  return last < 0 ? 0.0 : DeviationOver(x, last - s.n + 1, last);
}

class SamplingSoak : public ModuleHostTest, public ::testing::WithParamInterface<Session> {};

TEST_P(SamplingSoak, TheLargestRelativeErrorStaysWithinItsBound) {
  const Session& s = GetParam();
  doc().addChannel("Source");
  doc().addChannel("Soak");
  ASSERT_TRUE(host().showFunction(2, s.function));
  host().applySetting(2, kSetSource, int16_t(1));
  host().applySetting(2, kSetWindowChoice, int16_t(9));
  host().applySetting(2, kSetCustomSeconds, s.n * kInterval);
  host().applySetting(2, kSetBlockMode, s.blockMode);
  doc().setSamplingBlock(kInterval);
  SamplingEvent(2, kSamplingPrepare);
  SamplingEvent(2, kSamplingStart);

  SoakSignal signal(20261218);
  SampleHistory history;
  SamplingBuffers buffers(kBufferLength);
  int64_t nextComparison = int64_t(signal.Uniform() * double(2 * kMeanGap));
  double largest = 0.0;
  int64_t largestAt = -1;
  std::vector<float> run;
  while (history.count() < kSessionSamples) {
    // Short runs and long ones up to a whole turn of the buffers, alike often.
    const int64_t longest = signal.Uniform() < 0.5 ? 64 : kBufferLength;
    const int64_t length = std::min<int64_t>(1 + int64_t(signal.Uniform() * double(longest)),
                                             kSessionSamples - history.count());
    const int64_t first = history.count();
    run.resize(size_t(length));
    for (float& x : run) {
      x = signal.Next();
      history.Push(x);
    }
    const std::vector<float> out = buffers.Run(host(), 2, SettingsOf(2), s.function, 1, run);
    for (; nextComparison < history.count();
         nextComparison += 1 + int64_t(signal.Uniform() * double(2 * kMeanGap))) {
      const double expected = Expected(s, history, nextComparison);
      const double actual = out[size_t(nextComparison - first)];
      const double error =
          expected == 0.0 ? std::fabs(actual) : std::fabs(actual - expected) / std::fabs(expected);
      // An output that is not a number is the largest error of all, and stays so.
      if (!(error <= largest) && !std::isnan(largest)) {
        largest = error;
        largestAt = nextComparison;
      }
    }
  }
  SamplingEvent(2, kSamplingStop);
  std::printf("%s, window %d: largest relative error %.3g at sample %lld of %lld\n", s.name, s.n,
              largest, static_cast<long long>(largestAt), static_cast<long long>(kSessionSamples));
  RecordProperty("largest_relative_error", std::to_string(largest));
  EXPECT_LE(largest, kBound) << "at sample " << largestAt;
}

INSTANTIATE_TEST_SUITE_P(BothFunctionsBothModes, SamplingSoak,
                         ::testing::Values(Session{"RMS moving", Function::RMS, false, 32767},
                                           Session{"RMS block", Function::RMS, true, 32767},
                                           Session{"Noise moving", Function::Noise, false, 16383},
                                           Session{"Noise block", Function::Noise, true, 16383}),
                         [](const ::testing::TestParamInfo<Session>& info) {
                           std::string name = info.param.name;
                           std::replace(name.begin(), name.end(), ' ', '_');
                           return name;
                         });

}  // namespace
