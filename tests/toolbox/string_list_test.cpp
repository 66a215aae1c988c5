/*
 * Covers string lists as bytes and as handles. The codec throws ResourceFormatError on damage,
 * while reading an item through a handle gives empty text for the same trouble. The fixture copies
 * raw bytes into handles, so broken lists that EncodeStringList would not produce can be tested
 * too.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolbox/memory.h"
#include "toolbox/resource_file.h"
#include "toolbox/resources.h"
#include "toolbox/text.h"

namespace {

using Bytes = std::vector<uint8_t>;

TEST(StringListCodec, RoundTripsAndLaysOutCountThenItems) {
  const std::vector<std::string> items = {"RMS", "", std::string(255, 'x'), "\xB0"};
  const Bytes data = EncodeStringList(items);
  // The count takes 2 bytes and each item one more than its length: 4 for "RMS", 1 for the empty
  // item, 256 and 2, in all 265.
  EXPECT_EQ(data.size(), 2u + 4 + 0 + 1 + 256 + 2);
  EXPECT_EQ((Bytes{data.begin(), data.begin() + 6}), (Bytes{0, 4, 3, 'R', 'M', 'S'}));
  EXPECT_EQ(DecodeStringList(data), items);
  EXPECT_TRUE(DecodeStringList(EncodeStringList({})).empty());
}

TEST(StringListCodec, RefusesItemsOver255BytesAndTruncatedData) {
  EXPECT_THROW(EncodeStringList({"ok", std::string(256, 'x')}), ResourceFormatError);
  // In turn: no count, half a count, two items announced with one present, and an item of 5 bytes
  // with only 2 left.
  for (const Bytes& damaged : {Bytes{}, Bytes{0}, Bytes{0, 2, 1, 'a'}, Bytes{0, 1, 5, 'a', 'b'}}) {
    EXPECT_THROW(DecodeStringList(damaged), ResourceFormatError);
  }
}

// A list in a plain handle, as a detached STR# is.
class StringListHandleTest : public ::testing::Test {
 protected:
  // The fixture keeps the handle and disposes of it in TearDown, so a test must not do so itself.
  Handle MakeList(const Bytes& data) {
    Handle handle = NewHandle(int32_t(data.size()));
    std::copy(data.begin(), data.end(), *handle);
    handles_.push_back(handle);
    return handle;
  }
  void TearDown() override {
    for (Handle handle : handles_) DisposeHandle(handle);
  }
  std::string Item(Handle list, int16_t index) {
    // Starts with other text so that an empty result shows the call cleared the buffer.
    Str255 out = MakeStr255("left over");
    GetIndStringFromHandle(out, list, index);
    return Str255Bytes(out);
  }
  std::vector<Handle> handles_;
};

TEST_F(StringListHandleTest, ItemsCountFromOneAndMissingOnesAreEmpty) {
  Handle list = MakeList(EncodeStringList({"one", "two", "three"}));
  EXPECT_EQ(Item(list, 1), "one");
  EXPECT_EQ(Item(list, 3), "three");
  EXPECT_EQ(Item(list, 0), "");
  EXPECT_EQ(Item(list, -1), "");
  EXPECT_EQ(Item(list, 4), "");
  EXPECT_EQ(Item(nullptr, 1), "");
}

TEST_F(StringListHandleTest, DamagedListsAndDeadHandlesGiveEmptyText) {
  // Announces three items but holds one and part of a second.
  Handle damaged = MakeList(Bytes{0, 3, 1, 'a', 9, 'b'});
  // Damage further on does not spoil the items before it: the first is whole, the second claims 9
  // bytes where 1 is left, and the third cannot be reached.
  EXPECT_EQ(Item(damaged, 1), "a");
  EXPECT_EQ(Item(damaged, 2), "");
  EXPECT_EQ(Item(damaged, 3), "");
  EXPECT_EQ(Item(MakeList(Bytes{0}), 1), "");

  Handle dead = NewHandle(8);
  DisposeHandle(dead);
  EXPECT_EQ(Item(dead, 1), "");
}

}  // namespace
