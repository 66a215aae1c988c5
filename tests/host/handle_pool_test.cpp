// Spare handles: reused only at the size asked for, cleared when asked, and never more kept
// than the pool's bound, nor left behind when it goes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "hostkit/handle_pool.h"
#include "toolbox/memory.h"

namespace hostkit_test {
namespace {

using hostkit::HandlePool;

TEST(HandlePool, ReusesASpareOfTheSizeAskedForOnly) {
  HandlePool pool(4);
  Handle given = NewHandle(16);
  std::memset(*given, 0x5A, 16);
  pool.give(given);
  Handle other = pool.take(8);
  EXPECT_NE(other, given) << "a spare of another size is not cut down";
  EXPECT_EQ(GetHandleSize(other), 8);
  Handle again = pool.take(16);
  EXPECT_EQ(again, given);
  pool.give(again);
  Handle cleared = pool.takeCleared(16);
  ASSERT_EQ(cleared, given);
  EXPECT_TRUE(std::all_of(*cleared, *cleared + 16, [](char c) { return c == 0; }));
  DisposeHandle(other);
  DisposeHandle(cleared);
}

TEST(HandlePool, KeepsAtMostItsBoundAndDisposesOfItsSparesWhenItGoes) {
  const int32_t live = LiveHandleCount();
  {
    HandlePool pool(2);
    for (int i = 0; i < 5; ++i) pool.give(NewHandle(64));
    pool.give(nullptr);
    EXPECT_EQ(pool.spareCount(), 2u);
    EXPECT_EQ(LiveHandleCount(), live + 2);
  }
  EXPECT_EQ(LiveHandleCount(), live);
}

}  // namespace
}  // namespace hostkit_test
