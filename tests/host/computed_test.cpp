// Computed data through selector 8: cached until settings change, and chains of function
// channels worked out before the call that reads them, never by a nested call.
#include <gmock/gmock.h>

#include <cstring>

#include "fake_module.h"

namespace hostkit_test {
namespace {

using ::testing::ElementsAre;

constexpr uint16_t kSetSource = 8193;

// The fake function's settings: the channel at byte 0 (DefaultBehaviour), the source channel
// whose computed data it doubles at byte 2 (0: it adds 1000 to the raw data of channel 1).
int16_t Source(Handle settings) {
  int16_t source;
  std::memcpy(&source, *settings + 2, sizeof source);
  return source;
}

// A further block of its source's computed data that the fake reads besides its own; 0: none.
int16_t gAlsoReads = 0;

intptr_t ChainBehaviour(Function function, int32_t selector, SelectorParams* params,
                        const HostServiceTable* t) {
  DocumentRef doc = selector > kSelNewSettings ? Service<kHostGetDocument>(t)(1) : nullptr;
  switch (selector) {
    case kSelApplySetting:
      if (params->applySetting.message->code == kSetSource) {
        std::memcpy(*params->applySetting.settings + 2,
                    &params->applySetting.message->value.shortValue, sizeof(int16_t));
      }
      return 0;
    case kSelUsesChannel:
      return params->usesChannel.kind == kDataComputed &&
             params->usesChannel.channel == Source(params->usesChannel.settings);
    case kSelComputeRecorded: {
      ComputeRecordedParams& p = params->computeRecorded;
      float* out = reinterpret_cast<float*>(*p.output);
      int16_t source = Source(p.settings);
      if (source == 0) {
        Handle raw = Service<kHostGetRawData>(t)(doc, 1, p.block);
        for (int i = p.start; i < p.end; ++i)
          out[i] = reinterpret_cast<const float*>(*raw)[i] + 1000;
        Service<kHostReleaseRawData>(t)(doc, 1, p.block);
        return 0;
      }
      if (gAlsoReads && Service<kHostGetComputedData>(t)(doc, source, gAlsoReads)) {
        Service<kHostReleaseComputedData>(t)(doc, source, gAlsoReads);
      }
      Handle data = Service<kHostGetComputedData>(t)(doc, source, p.block);
      for (int i = p.start; i < p.end; ++i) {
        out[i] = data ? 2 * reinterpret_cast<const float*>(*data)[i] : -1;
      }
      if (data) Service<kHostReleaseComputedData>(t)(doc, source, p.block);
      return 0;
    }
    case kSelUnits: {
      UnitsParams& p = params->units;
      int16_t source = Source(p.settings);
      if (source == 0) {
        p.units->scale = 7;
      } else {
        Service<kHostGetComputedUnits>(t)(doc, source, p.block, p.units);
        p.units->scale *= 10;
      }
      return 1;
    }
    default:
      return DefaultBehaviour(function, selector, params, t);
  }
}

// Channel 1 is raw; channels 2 and 3 show functions. Blocks 1 to 3 (2 samples each) form one
// stretch, block 4 another.
class ComputedTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    hostkit::Document& doc = host_->document();
    doc.addChannel("Raw");
    doc.addChannel("First");
    doc.addChannel("Second");
    doc.addStretch(0.01, {{1, 2, 3, 4, 5, 6}}, 2);
    doc.addStretch(0.01, {{7, 8}});
    host_->assignExtensionRefs();
    behave(ChainBehaviour);
    ASSERT_TRUE(host_->showFunction(2, Function::RMS));
    ASSERT_TRUE(host_->showFunction(3, Function::Noise));
    calls_.clear();
  }

  // The channels and blocks of the selector 8 calls so far, in order; then forgets them.
  std::vector<std::pair<int16_t, int16_t>> computeCalls() {
    std::vector<std::pair<int16_t, int16_t>> seen;
    for (const SeenCall& call : calls_) {
      if (call.selector == kSelComputeRecorded) seen.emplace_back(call.channel, call.block);
    }
    calls_.clear();
    return seen;
  }
};

using Calls = std::vector<std::pair<int16_t, int16_t>>;

TEST_F(ComputedTest, OutputIsCachedUntilASettingChanges) {
  EXPECT_THAT(host_->computed(2, 2), ElementsAre(1003, 1004));
  EXPECT_THAT(host_->computed(2, 2), ElementsAre(1003, 1004));
  EXPECT_EQ(computeCalls(), (Calls{{2, 2}}));
  host_->applySetting(2, 8197, true);
  host_->computed(2, 2);
  EXPECT_EQ(computeCalls(), (Calls{{2, 2}})) << "any setting message drops the cache";
  EXPECT_THAT(host_->computed(1, 4), ElementsAre(7, 8)) << "a raw channel shows its samples";
}

TEST_F(ComputedTest, AChainIsComputedBeforeTheCallThatReadsIt) {
  host_->applySetting(3, kSetSource, int16_t{2});
  calls_.clear();
  EXPECT_THAT(host_->computed(3, 2), ElementsAre(2006, 2008));
  EXPECT_EQ(computeCalls(), (Calls{{2, 1}, {2, 2}, {2, 3}, {3, 2}}))
      << "every block of the stretch of channel 2 first, none of the other stretch";

  // A change of channel 2 drops what channel 3 computed from it.
  host_->applySetting(2, 8197, true);
  host_->computed(3, 2);
  EXPECT_EQ(computeCalls(), (Calls{{2, 1}, {2, 2}, {2, 3}, {3, 2}}));
}

TEST_F(ComputedTest, ACycleGivesNoDataInsteadOfEndlessCalls) {
  host_->applySetting(2, kSetSource, int16_t{3});
  host_->applySetting(3, kSetSource, int16_t{2});
  EXPECT_THAT(host_->computed(2, 4), ElementsAre(-2, -2))
      << "channel 3, computed first, got no data from channel 2";
  EXPECT_EQ(computeCalls(), (Calls{{3, 4}, {2, 4}}));
}

TEST_F(ComputedTest, AnswersOfASourceFunctionAreGotBeforeTheCall) {
  host_->applySetting(3, kSetSource, int16_t{2});
  EXPECT_EQ(double(host_->units(3, 1).scale), 70) << "channel 2's own answer, 7, times 10";
  EXPECT_EQ(double(host_->units(2, 1).scale), 7);
}

TEST_F(ComputedTest, DocumentChangesDropEveryCache) {
  host_->computed(2, 4);
  host_->document().setScaling(1, 4, hostkit::MakeScaling(0, 2, "V"));
  host_->computed(2, 4);
  EXPECT_EQ(computeCalls(), (Calls{{2, 4}, {2, 4}}));
}

TEST_F(ComputedTest, AReachComputesOnlyTheSourceBlocksAroundAndLetsTheOthersGo) {
  host_->applySetting(3, kSetSource, int16_t{2});
  host_->knobs().computedReach = 1;
  calls_.clear();
  EXPECT_THAT(host_->computed(3, 1), ElementsAre(2002, 2004));
  EXPECT_EQ(computeCalls(), (Calls{{2, 1}, {2, 2}, {3, 1}})) << "block 3 is beyond one sample";
  EXPECT_THAT(host_->computed(3, 3), ElementsAre(2010, 2012));
  EXPECT_EQ(computeCalls(), (Calls{{2, 3}, {3, 3}})) << "block 2 was kept";
  EXPECT_EQ(host_->cachedOutput(2, 1), nullptr) << "block 1 was let go";

  // A call that reads beyond the reach fails instead of computing without the data.
  gAlsoReads = 3;
  host_->applySetting(3, kSetSource, int16_t{2});
  try {
    host_->computed(3, 1);
    ADD_FAILURE() << "a read beyond the reach was taken";
  } catch (const hostkit::HostError& error) {
    EXPECT_STREQ(error.what(),
                 "channel 3 read the computed data of channel 2 in block 3, beyond the 1 samples "
                 "around block 1 that were computed");
  }
  gAlsoReads = 0;
  host_->knobs().computedReach = 0;
  calls_.clear();
  EXPECT_THAT(host_->computed(3, 1), ElementsAre(2002, 2004));
}

}  // namespace
}  // namespace hostkit_test
