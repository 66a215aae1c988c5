// The document layer: the reference is fetched once, and passed first to every service.
#include <gtest/gtest.h>

#include "fake_services.h"
#include "framework/document.h"
#include "framework/host_table.h"

namespace {

// These tests put a recording fake host behind gHostTable and check which services the document
// wrappers call, in what order and with which words. The document reference lives in the global
// gDocument, shared by every test in the program, so each test sets it to null first to force a
// fetch. It is set to null again at the end, because it may hold the address of a local token that
// dies with the test.
TEST(Document, TheReferenceIsFetchedOnceBeforeTheFirstService) {
  fake::FakeServices host;
  gHostTable = host.table();
  gDocument = nullptr;
  int token = 0;
  host.Answer(kHostGetDocument, reinterpret_cast<intptr_t>(&token));
  DocBlockCount();
  DocBlockLength(2);
  ASSERT_EQ(host.indices(),
            (std::vector<int>{kHostGetDocument, kHostBlockCount, kHostBlockLength}));
  EXPECT_EQ(host.calls()[0].words, std::vector<int64_t>{1});
  EXPECT_EQ(host.calls()[1].words[0], reinterpret_cast<intptr_t>(&token));
  EXPECT_EQ(host.calls()[2].words[0], reinterpret_cast<intptr_t>(&token));
  gDocument = nullptr;
}

TEST(Document, ANullReferenceIsPassedOnAndAskedForAgain) {
  fake::FakeServices host;
  gHostTable = host.table();
  gDocument = nullptr;
  // No answer is set yet, so the fetch yields null; the count is still requested, with 0 as its
  // document.
  DocBlockCount();
  int token = 0;
  host.Answer(kHostGetDocument, reinterpret_cast<intptr_t>(&token));
  DocBlockCount();
  DocBlockCount();
  EXPECT_EQ(host.indices(), (std::vector<int>{kHostGetDocument, kHostBlockCount, kHostGetDocument,
                                              kHostBlockCount, kHostBlockCount}));
  EXPECT_EQ(host.calls()[1].words[0], 0);
  // Call 4 is the last count: it reuses the reference stored by the second fetch, with no third
  // kHostGetDocument before it.
  EXPECT_EQ(host.calls()[4].words[0], reinterpret_cast<intptr_t>(&token));
  gDocument = nullptr;
}

TEST(Document, PositionOfABlockPassesTheBlockAndOffsetAndReturnsTheAnswer) {
  fake::FakeServices host;
  gHostTable = host.table();
  gDocument = nullptr;
  BlockPosition seen{};
  // words[1] is the address of the wrapper's BlockPosition, so its contents are copied while the
  // service call is still running.
  host.Before(kHostBlockToPosition, [&](const fake::ServiceCall& call) {
    seen = *reinterpret_cast<const BlockPosition*>(call.words[1]);
  });
  host.Answer(kHostBlockToPosition, 123456);
  EXPECT_EQ(DocPositionOf(3, 0), 123456);
  EXPECT_EQ(seen.block, 3);
  EXPECT_EQ(seen.offset, 0);
  gDocument = nullptr;
}

}  // namespace
