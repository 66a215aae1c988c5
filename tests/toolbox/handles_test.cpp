/*
 * Exercises the handle allocator: creating, resizing, locking and disposing of blocks reached
 * through a master pointer. Calls report their outcome through MemError, so the tests read it
 * straight after the call it belongs to. The fixture compares the number of live handles before
 * and after each test, so each one has to dispose of what it made.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "toolbox/memory.h"

namespace {

class HandlesTest : public ::testing::Test {
 protected:
  void TearDown() override { EXPECT_EQ(LiveHandleCount(), liveAtStart_) << "a test leaked"; }
  const int32_t liveAtStart_ = LiveHandleCount();
};

TEST_F(HandlesTest, NewHandleIsLiveZeroFilledAndCounted) {
  Handle handle = NewHandle(16);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(MemError(), noErr);
  EXPECT_TRUE(IsLiveHandle(handle));
  EXPECT_EQ(GetHandleSize(handle), 16);
  EXPECT_EQ(LiveHandleCount(), liveAtStart_ + 1);
  for (int i = 0; i < 16; ++i) EXPECT_EQ((*handle)[i], 0) << "byte " << i;
  DisposeHandle(handle);
  EXPECT_EQ(MemError(), noErr);
  EXPECT_FALSE(IsLiveHandle(handle));
}

TEST_F(HandlesTest, EmptyBlockIsValidAndNegativeSizeIsRefused) {
  Handle empty = NewHandle(0);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(GetHandleSize(empty), 0);
  DisposeHandle(empty);

  // A refused request gives null, unlike a size of 0, which gives a real handle that must be
  // disposed of.
  EXPECT_EQ(NewHandle(-1), nullptr);
  EXPECT_EQ(MemError(), memFullErr);
}

TEST_F(HandlesTest, ResizeKeepsLeadingBytesAndZeroFillsNewOnes) {
  Handle handle = NewHandle(4);
  std::memcpy(*handle, "abcd", 4);
  SetHandleSize(handle, 8);
  EXPECT_EQ(MemError(), noErr);
  ASSERT_EQ(GetHandleSize(handle), 8);
  EXPECT_EQ(std::memcmp(*handle, "abcd\0\0\0\0", 8), 0);

  SetHandleSize(handle, 2);
  ASSERT_EQ(GetHandleSize(handle), 2);
  EXPECT_EQ(std::memcmp(*handle, "ab", 2), 0);

  // A refused resize leaves the block at its old size.
  SetHandleSize(handle, -5);
  EXPECT_EQ(MemError(), memFullErr);
  EXPECT_EQ(GetHandleSize(handle), 2);
  DisposeHandle(handle);
}

TEST_F(HandlesTest, LocksCountAndALockedBlockNeverMoves) {
  Handle handle = NewHandle(8);
  std::memcpy(*handle, "abcdefgh", 8);
  // Locks are counted: after two locks and one unlock the block is still locked.
  HLock(handle);
  HLock(handle);
  HUnlock(handle);
  EXPECT_TRUE(HIsLocked(handle));
  const Ptr block = *handle;

  SetHandleSize(handle, 9);
  EXPECT_EQ(MemError(), memFullErr);
  EXPECT_EQ(GetHandleSize(handle), 8);

  // Going down to 3 and up to 6 stays within the original 8 bytes, so the block need not move.
  // Bytes 3 to 5 must read as zero, not as the old "def".
  SetHandleSize(handle, 3);
  EXPECT_EQ(MemError(), noErr);
  SetHandleSize(handle, 6);
  EXPECT_EQ(*handle, block);
  EXPECT_EQ(std::memcmp(*handle, "abc\0\0\0", 6), 0);

  // One lock is left, so the second unlock is surplus and has to leave the block unlocked.
  HUnlock(handle);
  HUnlock(handle);
  EXPECT_FALSE(HIsLocked(handle));
  DisposeHandle(handle);
}

TEST_F(HandlesTest, DeadAndForeignHandlesAreRefusedNotFreed) {
  // No handle is created after this disposal, so the stale address cannot belong to a new live
  // handle.
  Handle disposed = NewHandle(4);
  DisposeHandle(disposed);
  Ptr notAMasterPointer = nullptr;
  Handle foreign = &notAMasterPointer;

  for (Handle handle : {disposed, foreign}) {
    const int32_t live = LiveHandleCount();
    DisposeHandle(handle);
    EXPECT_EQ(MemError(), nilHandleErr);
    // An empty block also has size 0; only MemError tells the two apart.
    EXPECT_EQ(GetHandleSize(handle), 0);
    EXPECT_EQ(MemError(), nilHandleErr);
    HLock(handle);
    EXPECT_EQ(MemError(), nilHandleErr);
    EXPECT_FALSE(HIsLocked(handle));
    SetHandleSize(handle, 10);
    EXPECT_EQ(MemError(), nilHandleErr);
    EXPECT_FALSE(IsLiveHandle(handle));
    EXPECT_EQ(LiveHandleCount(), live);
  }

  DisposeHandle(nullptr);
  EXPECT_EQ(MemError(), noErr);
  EXPECT_FALSE(IsLiveHandle(nullptr));
}

}  // namespace
