// Faults at every point of a request over recorded data, for both functions in both modes, with
// the source another channel or the function's own: the outputs are those that the failure
// leaves (untouched, the fill value, or what was summed before a failed fetch), the host's
// checks hold, and the same request made afterwards gives what it gave without the fault.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "abi/settings.h"
#include "fault_run.h"
#include "module_host.h"

namespace {

using hostkit::Function;

constexpr float kFill = -12345.0f;
constexpr float kNoRingFill = float(-32767.0 / 32768.0);
constexpr int32_t kBlockLength = 256;
constexpr int32_t kWindow = 48;  // samples: windows of block mode straddle the blocks
constexpr double kInterval = 0.001;
constexpr int16_t kRequested = 2;  // the middle one of three blocks of one stretch
constexpr int32_t kRelFirst = -kBlockLength;
constexpr int32_t kRelLast = 2 * kBlockLength - 1;

struct RecordedCase {
  const char* name;
  Function function;
  bool blockMode;
  bool ownSource;
  int16_t start;
  int16_t end;
  FaultPoints points;
};

void PrintTo(const RecordedCase& c, std::ostream* out) {
  *out << c.name;
}

// The points: only Noise's moving windows allocate (their ring of means); a request fetches the
// blocks its cursors read in, the own channel's requested block excepted; moving windows poll
// for an abort every 100 outputs in RMS and every 128 in Noise; the service calls of the whole
// request.
const RecordedCase kCases[] = {
    {"RMS_blocks_of_another_channel", Function::RMS, true, false, 0, 256, {0, 3, 0, 23}},
    {"RMS_moving_of_another_channel", Function::RMS, false, false, 0, 256, {0, 5, 2, 36}},
    {"RMS_blocks_of_its_own_channel", Function::RMS, true, true, 37, 230, {0, 1, 0, 16}},
    {"RMS_moving_of_its_own_channel", Function::RMS, false, true, 37, 230, {0, 0, 2, 18}},
    {"Noise_blocks_of_another_channel", Function::Noise, true, false, 0, 256, {0, 6, 0, 34}},
    {"Noise_moving_of_another_channel", Function::Noise, false, false, 0, 256, {1, 8, 1, 46}},
    {"Noise_blocks_of_its_own_channel", Function::Noise, true, true, 37, 230, {0, 2, 0, 22}},
    {"Noise_moving_of_its_own_channel", Function::Noise, false, true, 37, 230, {1, 3, 1, 34}},
};

// Channel 1 a raw source, channel 2 the function, each with samples of their own; the source's
// samples over the stretch, indexed by position relative to the requested block.
struct Source {
  std::vector<float> channel1;
  std::vector<float> channel2;

  Source() {
    std::mt19937 random(20261218);
    std::uniform_real_distribution<float> sample(-1.0f, 1.0f);
    for (int32_t i = 0; i < 3 * kBlockLength; ++i) {
      channel1.push_back(0.5f + sample(random));
      channel2.push_back(-2.0f + 3.0f * sample(random));
    }
  }
  float At(const RecordedCase& c, int32_t position) const {
    return (c.ownSource ? channel2 : channel1)[size_t(position - kRelFirst)];
  }
};

const Source& TheSource() {
  static const Source source;
  return source;
}

struct Outcome {
  std::vector<float> outputs;
  std::vector<float> again;  // the same request once the fault is disarmed
};

Outcome RunRequest(FaultRun& run, const RecordedCase& c) {
  hostkit::Document& doc = run.doc();
  doc.addChannel("Source");
  doc.addChannel("Out");
  doc.addStretch(kInterval, {TheSource().channel1, TheSource().channel2}, kBlockLength);
  EXPECT_TRUE(run.host().showFunction(2, c.function));
  hostkit::Host& host = run.host();
  host.applySetting(2, kSetSource, int16_t(c.ownSource ? 2 : 1));
  host.applySetting(2, kSetWindowChoice, int16_t(9));
  host.applySetting(2, kSetCustomSeconds, kWindow * kInterval);
  host.applySetting(2, kSetBlockMode, c.blockMode);
  Outcome outcome;
  run.Arm();
  outcome.outputs = run.Request(2, kRequested, c.start, c.end, kFill);
  run.Disarm();
  outcome.again = run.Request(2, kRequested, c.start, c.end, kFill);
  return outcome;
}

bool Same(float a, float b) {
  return a == b || (std::isnan(a) && std::isnan(b));
}

// Outputs start..last as without the fault, the rest of the request untouched, and nothing
// outside the request written.
void ExpectUpTo(const RecordedCase& c, const std::vector<float>& counted,
                const std::vector<float>& out, int32_t last) {
  for (int32_t i = 0; i < kBlockLength; ++i) {
    const bool written = i >= c.start && i <= last && i < c.end;
    const float expected = written ? counted[size_t(i)] : kFill;
    ASSERT_TRUE(Same(out[size_t(i)], expected))
        << "output " << i << ": expected " << expected << ", got " << out[size_t(i)];
  }
}

// A prefix of the outputs as without the fault, then untouched; with a partial first output
// allowed (a failed fetch in the first sum).
void ExpectPrefix(const RecordedCase& c, const std::vector<float>& counted,
                  const std::vector<float>& out, bool partialFirst) {
  int32_t j = c.start;
  while (j < c.end && out[size_t(j)] == counted[size_t(j)]) ++j;
  if (partialFirst && j == c.start && out[size_t(j)] != kFill) {
    ExpectUpTo(c, out, out, c.start);
    return;
  }
  ExpectUpTo(c, counted, out, j - 1);
}

// A cursor's fetches: a block is fetched when the cursor first reads in it, except the own
// channel's requested block, which comes with the call. A failed fetch fails every read of its
// block through that cursor, without asking again.
class ModelCursor {
 public:
  ModelCursor(const RecordedCase& c, int k, int& fetches) : c_(c), k_(k), fetches_(fetches) {}
  bool Read(int32_t position) {
    const int16_t b =
        int16_t(kRequested + (position - (position < 0 ? kBlockLength - 1 : 0)) / kBlockLength);
    if (b != block_) {
      block_ = b;
      failed_ = !(c_.ownSource && b == kRequested) && ++fetches_ == k_;
    }
    return !failed_;
  }

 private:
  const RecordedCase& c_;
  int k_;
  int& fetches_;
  int16_t block_ = 0;
  bool failed_ = false;
};

// Block mode with the k-th fetch failing, from the rules: windows of n laid from the stretch's
// first sample. RMS: the window that meets the failure shows what was summed before it (not a
// number when nothing was), and nothing after it is computed. Noise: a failure ends the sum it
// meets, the window's value is still formed over the whole window, and the next window goes on.
std::vector<float> BlocksWithFailedFetch(const RecordedCase& c, int k) {
  std::vector<float> out(kBlockLength, kFill);
  int fetches = 0;
  ModelCursor lead(c, k, fetches);
  ModelCursor meanPass(c, k, fetches);
  ModelCursor deviationPass(c, k, fetches);
  const int32_t holdingZero = kRelFirst + ((-kRelFirst) / kWindow) * kWindow;
  for (int32_t w = holdingZero; w < c.end; w += kWindow) {
    const int32_t e = std::min(w + kWindow - 1, kRelLast);
    if (e < c.start) continue;
    double value;
    bool failed = false;
    if (c.function == Function::RMS) {
      double sum = 0.0;
      int32_t count = 0;
      for (int32_t i = w; i <= e && !failed; ++i) {
        failed = !lead.Read(i);
        if (failed) break;
        const double s = TheSource().At(c, i);
        sum = s * s + sum;
        ++count;
      }
      value = std::sqrt(sum / count);
    } else {
      const int32_t count = e - w + 1;
      double sum = 0.0;
      for (int32_t i = w; i <= e && meanPass.Read(i); ++i) sum += TheSource().At(c, i);
      const double mean = sum / count;
      double deviations = 0.0;
      for (int32_t i = w; i <= e && deviationPass.Read(i); ++i) {
        const double d = TheSource().At(c, i) - mean;
        deviations += d * d;
      }
      value = std::sqrt(deviations / count);
    }
    for (int32_t i = std::max(w, int32_t(c.start)); i <= std::min(e, c.end - 1); ++i) {
      out[size_t(i)] = float(value);
    }
    if (failed) break;
  }
  return out;
}

// The positions whose output is written just before an abort poll: every 100th in RMS, every
// 128th in Noise, after the first output of the request.
int32_t AbortedAt(const RecordedCase& c, int k) {
  const int32_t every = c.function == Function::RMS ? 100 : 128;
  int32_t position = (c.start / every + 1) * every;
  return position + (k - 1) * every;
}

void CheckFaulted(const RecordedCase& c, Fault fault, int k, const Outcome& counted,
                  const RunRecord& countedRecord, const Outcome& faulted, const RunRecord& record) {
  EXPECT_EQ(faulted.again, counted.outputs) << "the request made again differs";
  switch (fault) {
    case Fault::Allocation:
      // The only handle is Noise's ring of means.
      ASSERT_TRUE(c.function == Function::Noise && !c.blockMode && k == 1);
      for (int32_t i = 0; i < kBlockLength; ++i) {
        const bool asked = i >= c.start && i < c.end;
        ASSERT_EQ(faulted.outputs[size_t(i)], asked ? kNoRingFill : kFill) << "output " << i;
      }
      break;
    case Fault::Fetch:
      if (c.blockMode) {
        const std::vector<float> expected = BlocksWithFailedFetch(c, k);
        for (int32_t i = 0; i < kBlockLength; ++i) {
          ASSERT_TRUE(Same(expected[size_t(i)], faulted.outputs[size_t(i)]) ||
                      Near(expected[size_t(i)], faulted.outputs[size_t(i)], 1.0))
              << "output " << i << ": expected " << expected[size_t(i)] << ", got "
              << faulted.outputs[size_t(i)];
        }
      } else {
        ExpectPrefix(c, counted.outputs, faulted.outputs, true);
      }
      break;
    case Fault::Abort:
      ASSERT_FALSE(c.blockMode) << "only moving windows poll";
      ExpectUpTo(c, counted.outputs, faulted.outputs, AbortedAt(c, k));
      break;
    case Fault::Throw:
      ExpectPrefix(c, counted.outputs, faulted.outputs, false);
      ExpectReportsAfterAThrow(countedRecord, record);
      break;
  }
  EXPECT_TRUE(fault == Fault::Throw || record.reports.empty()) << "a computation reports nothing";
}

class RecordedFaults : public ::testing::TestWithParam<RecordedCase> {};

TEST_P(RecordedFaults, EveryPointOfARequest) {
  const RecordedCase& c = GetParam();
  for (Fault fault : kAllFaults) {
    WalkPoints<Outcome>(
        fault, c.points, [&](FaultRun& run) { return RunRequest(run, c); },
        [&](int k, const Outcome& counted, const RunRecord& countedRecord, const Outcome& faulted,
            const RunRecord& record) {
          CheckFaulted(c, fault, k, counted, countedRecord, faulted, record);
        });
  }
}

INSTANTIATE_TEST_SUITE_P(BothFunctions, RecordedFaults, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
