// The brackets of a request over recorded data held by scope: the busy state, the blocks the
// cursors fetch under each release rule, and nothing given back while a service's exception
// leaves the scope.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "fake_services.h"
#include "framework/busy_scope.h"
#include "framework/document.h"
#include "framework/host_table.h"
#include "framework/source_cursor.h"

namespace {

constexpr int16_t kBlockLength = 10;
constexpr int16_t kSource = 3;

// A document of raw blocks of ten samples each, block b starting at position 10 (b - 1).
class SourceBrackets : public ::testing::Test {
 protected:
  SourceBrackets() {
    gHostTable = host_.table();
    gDocument = nullptr;
    host_.Before(kHostPositionToBlock, [](const fake::ServiceCall& call) {
      auto* place = reinterpret_cast<BlockPosition*>(call.words[2]);
      place->block = int16_t(call.words[1] / kBlockLength + 1);
      place->offset = int16_t(call.words[1] % kBlockLength);
    });
    host_.Answer(kHostGetRawData, reinterpret_cast<intptr_t>(&master_));
    host_.Answer(kHostBlockLength, kBlockLength);
  }
  ~SourceBrackets() override { gDocument = nullptr; }

  SourceReader Reader(ReleaseRule rule) {
    return SourceReader(kSource, 1, false, 2, nullptr, kBlockLength, false, rule);
  }
  // The blocks released so far, in order.
  std::vector<int64_t> Released() const {
    std::vector<int64_t> blocks;
    for (const fake::ServiceCall& call : host_.calls()) {
      if (call.index == kHostReleaseRawData) blocks.push_back(call.words[2]);
    }
    return blocks;
  }

  fake::FakeServices host_;

 private:
  float samples_[kBlockLength] = {};
  float* master_ = samples_;
};

TEST_F(SourceBrackets, AsCursorsMoveTheLastCursorToLeaveABlockReleasesIt) {
  {
    SourceReader reader = Reader(ReleaseRule::AsCursorsMove);
    SourceCursor lead;
    {
      SourceCursor trail;
      ASSERT_TRUE(trail.Load(0, reader));  // block 2
      ASSERT_TRUE(lead.Load(5, reader));   // block 2 again
      ASSERT_TRUE(lead.Load(10, reader));  // block 3: block 2 is still the trailing one's
      EXPECT_EQ(Released(), (std::vector<int64_t>{}));
      ASSERT_TRUE(trail.Load(10, reader));  // block 3: block 2 goes back
      EXPECT_EQ(Released(), (std::vector<int64_t>{2}));
    }
    EXPECT_EQ(Released(), (std::vector<int64_t>{2})) << "the leading cursor still holds 3";
    ASSERT_TRUE(lead.Load(25, reader));  // block 4
    EXPECT_EQ(Released(), (std::vector<int64_t>{2, 3}));
  }
  EXPECT_EQ(Released(), (std::vector<int64_t>{2, 3, 4}));
}

TEST_F(SourceBrackets, LowestToHighestAtEndReleasesNothingBeforeTheReaderEnds) {
  {
    SourceReader reader = Reader(ReleaseRule::LowestToHighestAtEnd);
    SourceCursor a;
    SourceCursor b;
    ASSERT_TRUE(a.Load(10, reader));  // block 3
    ASSERT_TRUE(a.Load(20, reader));  // block 4
    ASSERT_TRUE(b.Load(-5, reader));  // block 1
    EXPECT_EQ(Released(), (std::vector<int64_t>{}));
  }
  EXPECT_EQ(Released(), (std::vector<int64_t>{1, 2, 3, 4}));
}

TEST_F(SourceBrackets, AFailedFetchHoldsNothing) {
  host_.Answer(kHostGetRawData, 0);
  {
    SourceReader reader = Reader(ReleaseRule::AsCursorsMove);
    SourceCursor cursor;
    EXPECT_FALSE(cursor.Load(0, reader));
    EXPECT_EQ(cursor.block(), 0);
  }
  EXPECT_EQ(Released(), (std::vector<int64_t>{}));
}

TEST_F(SourceBrackets, TheBusyStateEndsWithItsScope) {
  struct Case {
    int32_t outputs;
    std::vector<int> calls;
  } cases[] = {
      {100, {kHostBeginBusy, kHostEndBusy}},
      {101, {kHostBeginBusy, kHostShowBusyCursor, kHostEndBusy}},
  };
  for (const Case& c : cases) {
    host_.Clear();
    {
      const BusyScope busy(c.outputs);
      EXPECT_EQ(busy.busy(), c.outputs > 100);
    }
    EXPECT_EQ(host_.indices(), c.calls) << c.outputs << " outputs";
  }
}

// A service that throws, while a block is fetched or as one is released at the end: the
// scope's objects give back nothing more and end no bracket, since no service may be called
// while the exception passes.
TEST_F(SourceBrackets, AServiceThatThrowsLeavesTheRestWithTheHost) {
  struct Case {
    ReleaseRule rule;
    int service;
    std::vector<int64_t> released;  // before the throw
  } cases[] = {
      {ReleaseRule::AsCursorsMove, kHostBlockLength, {}},
      {ReleaseRule::LowestToHighestAtEnd, kHostBlockLength, {}},
      {ReleaseRule::AsCursorsMove, kHostReleaseRawData, {2}},
      {ReleaseRule::LowestToHighestAtEnd, kHostReleaseRawData, {2}},
  };
  for (const Case& c : cases) {
    host_.Clear();
    int calls = 0;
    host_.Before(kHostBlockLength, [](const fake::ServiceCall&) {});
    host_.Before(kHostReleaseRawData, [](const fake::ServiceCall&) {});
    host_.Before(c.service, [&](const fake::ServiceCall&) {
      if (++calls == 2) throw std::runtime_error("host");
    });
    EXPECT_THROW(
        {
          const BusyScope busy(500);
          SourceReader reader = Reader(c.rule);
          SourceCursor lead;
          SourceCursor trail;
          trail.Load(0, reader);
          lead.Load(10, reader);
        },
        std::runtime_error);
    // The throwing call is the last one made.
    std::vector<int64_t> released = Released();
    if (c.service == kHostReleaseRawData) released.pop_back();
    EXPECT_EQ(released, c.released) << int(c.rule) << " " << c.service;
    EXPECT_EQ(host_.indices().back(), c.service) << int(c.rule) << " " << c.service;
  }
}

}  // namespace
