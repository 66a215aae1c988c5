// Sampling: the events to every function channel, runs of new samples wrapping the circular
// buffers, and selector 15 in channel order.
#include <gmock/gmock.h>

#include <cstring>

#include "fake_module.h"
#include "hostkit/sampler.h"

namespace hostkit_test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// The index fields of one selector 15 call, copied out so that the test can check them after the
// run.
struct Seen15 {
  int16_t channel, previous, newest, bufferLength;
};

// Channel 1 is raw; channel 2 doubles channel 1, channel 3 adds 1 to what channel 2 shows.
class SamplerTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    host_->document().addChannel("Raw");
    host_->document().addChannel("Double");
    host_->document().addChannel("Plus one");
    host_->assignExtensionRefs();
    behave([this](Function function, int32_t selector, SelectorParams* params,
                  const HostServiceTable* t) {
      // Each event is noted with the channel its settings belong to, which shows both the order of
      // the codes and the order of the channels within a code.
      if (selector == kSelSamplingEvent) {
        events_.emplace_back(SettingsChannel(params->samplingEvent.settings),
                             params->samplingEvent.eventCode);
        // The block is read from inside the prepare event, so interval_ keeps its 0 unless the
        // sampling block already has its interval by then.
        if (params->samplingEvent.eventCode == kSamplingPrepare) {
          BlockInfo info{};
          Service<kHostGetBlockInfo>(t)(Service<kHostGetDocument>(t)(1), kSamplingBlock, &info);
          interval_ = info.sampleInterval;
        }
        return intptr_t{0};
      }
      if (selector != kSelComputeSampling) return DefaultBehaviour(function, selector, params, t);
      ComputeSamplingParams& p = params->computeSampling;
      seen_.push_back({p.channel, p.previous, p.newest, p.bufferLength});
      // Channel 2 reads the first raw buffer, channel 3 the computed buffer of channel 2. Computed
      // buffers are indexed by channel number less one.
      const float* source = p.channel == 2 ? p.rawBuffers[0] : p.computedBuffers[1];
      float* out = p.computedBuffers[p.channel - 1];
      int16_t index = p.previous;
      // previous is the last sample already handled, so the index steps on before it is used. The
      // test comes last because newest == previous means a full turn: with length 4 and both at 2,
      // the loop writes 3, 0, 1, 2. A loop testing first would write nothing.
      do {
        index = static_cast<int16_t>((index + 1) % p.bufferLength);
        out[index] = p.channel == 2 ? 2 * source[index] : source[index] + 1;
      } while (index != p.newest);
      return intptr_t{0};
    });
    // Channel 3 is shown before channel 2, so the channel order expected later cannot come from
    // the order of showing.
    ASSERT_TRUE(host_->showFunction(3, Function::Noise));
    ASSERT_TRUE(host_->showFunction(2, Function::RMS));
  }

  std::vector<std::pair<int16_t, int16_t>> events_;
  std::vector<Seen15> seen_;
  double interval_ = 0;
};

TEST_F(SamplerTest, RunsWrapTheBuffersAndReachEveryFunctionInChannelOrder) {
  hostkit::Sampler sampler(*host_, 4);
  sampler.start(0.002);
  sampler.run({{1, 2, 3}});
  sampler.run({{4, 5, 6, 7}});
  sampler.run({{8}});
  sampler.stop();

  EXPECT_EQ(interval_, 0.002) << "block -1 is set up before the prepare event";
  using Event = std::pair<int16_t, int16_t>;
  EXPECT_THAT(events_, ElementsAre(Event{2, 100}, Event{3, 100}, Event{2, 101}, Event{3, 101},
                                   Event{2, 102}, Event{3, 102}));
  std::vector<std::tuple<int16_t, int16_t, int16_t>> calls;
  for (const Seen15& s : seen_) {
    EXPECT_EQ(s.bufferLength, 4);
    calls.emplace_back(s.channel, s.previous, s.newest);
  }
  using Call = std::tuple<int16_t, int16_t, int16_t>;
  // Before the first run previous is 3, the last index, so three samples fill 0 to 2. Four more
  // fill 3, 0, 1, 2 and end at 2 again, and the single last one lands at 3.
  EXPECT_THAT(calls, ElementsAre(Call{2, 3, 2}, Call{3, 3, 2}, Call{2, 2, 2}, Call{3, 2, 2},
                                 Call{2, 2, 3}, Call{3, 2, 3}))
      << "a run of a whole buffer turn passes newest == previous";
  // The output gathers the samples of all three runs, eight in all, though the circular buffer
  // holds four.
  EXPECT_THAT(sampler.output(2), ElementsAreArray({2, 4, 6, 8, 10, 12, 14, 16}));
  EXPECT_THAT(sampler.output(3), ElementsAreArray({3, 5, 7, 9, 11, 13, 15, 17}))
      << "channel 3 reads what channel 2 wrote in the same run";
}

// Refused are an empty run, one of five samples for a buffer of four, lists of unequal length, and
// a buffer of length zero. The refused runs leave no output behind.
TEST_F(SamplerTest, RunsOfTheWrongLengthAreRefused) {
  hostkit::Sampler sampler(*host_, 4);
  sampler.start(0.001);
  EXPECT_THROW(sampler.run({{}}), hostkit::HostError);
  EXPECT_THROW(sampler.run({{1, 2, 3, 4, 5}}), hostkit::HostError);
  EXPECT_THROW(sampler.run({{1, 2}, {1}}), hostkit::HostError);
  EXPECT_THROW(hostkit::Sampler(*host_, 0), hostkit::HostError);
  sampler.stop();
  EXPECT_TRUE(sampler.output(2).empty());
}

}  // namespace
}  // namespace hostkit_test
