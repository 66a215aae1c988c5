/*
 * Checks the string lists of a compiled resource file by reading them back through toolbox calls.
 * The fixture opens the file before each test and closes it afterwards, and its list reader turns
 * one list into plain strings, which the tests check for count, title, a question and ^0 places.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolbox/resource_file.h"
#include "toolbox/resources.h"
#include "toolbox/text.h"

namespace {

class ModuleStringsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    refNum_ = OpenResFile(MODULE_STRINGS_PATH, &error);
    ASSERT_GT(refNum_, 0) << error;
  }
  void TearDown() override {
    // TearDown runs even when the ASSERT in SetUp has failed, and then there is no open file to
    // close.
    if (refNum_ > 0) CloseResFile(refNum_);
  }

  // Every item of a list, read the way the module reads them.
  std::vector<std::string> Items(int16_t listID) {
    Handle list = Get1Resource(kStringListType, listID);
    if (!list) return {};
    std::vector<std::string> items;
    // Items are numbered from 1, and the first empty one ends the loop, so an empty string inside
    // a list would hide those after it.
    for (int16_t index = 1;; ++index) {
      Str255 item;
      GetIndStringFromHandle(item, list, index);
      if (item.bytes[0] == 0) break;
      items.push_back(Str255Bytes(item));
    }
    return items;
  }

  int16_t refNum_ = 0;
};

size_t ParameterPlaces(const std::string& text) {
  size_t places = 0;
  // Searching on from two characters past each match counts every ^0 once.
  for (size_t at = text.find("^0"); at != std::string::npos; at = text.find("^0", at + 2)) {
    ++places;
  }
  return places;
}

TEST_F(ModuleStringsTest, ErrorListHasTheEntryCallMessage) {
  const auto items = Items(2015);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_GT(items[0].size(), 20u);
}

TEST_F(ModuleStringsTest, FunctionListsHaveEveryItemWithParameterPlacesWhereNeeded) {
  const struct {
    int16_t list;
    const char* name;
    size_t count;
    std::vector<int> withParameter;
  } lists[] = {
      {3900, "RMS", 5, {3, 5}},
      {3800, "Noise", 6, {3, 6}},
  };
  for (const auto& list : lists) {
    SCOPED_TRACE(list.name);
    const auto items = Items(list.list);
    ASSERT_EQ(items.size(), list.count);
    EXPECT_EQ(items[0], list.name);
    EXPECT_NE(items[3].find('?'), std::string::npos) << "item 4 asks a question";
    for (size_t i = 0; i < items.size(); ++i) {
      // The table numbers items from 1 while i starts at 0, so index 2 is looked up as item 3.
      const bool wanted = std::find(list.withParameter.begin(), list.withParameter.end(),
                                    int(i + 1)) != list.withParameter.end();
      EXPECT_EQ(ParameterPlaces(items[i]), wanted ? 1u : 0u) << "item " << i + 1;
    }
  }
}

}  // namespace
