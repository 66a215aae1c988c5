/*
 * Writes real resource files to a temporary directory and follows how lookups walk the chain of
 * open files. A search starts at the current file and goes on to older ones, so the order of
 * opening and the file chosen with UseResFile decide which resource is found. Handles loaded from
 * a file belong to it until they are detached, released or the file is closed. Every test
 * therefore also checks in TearDown that the number of live handles is back where it began.
 * ResError reports on the latest call, so it is read straight after the call in question.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "toolbox/memory.h"
#include "toolbox/resource_file.h"
#include "toolbox/resources.h"
#include "toolbox/text.h"

namespace {

namespace fs = std::filesystem;

constexpr OSType kText = FourCharCode("TEXT");

// Builds an unnamed TEXT resource without attributes; its data are the bytes of the text with no
// terminator.
Resource Text(int16_t id, const std::string& text) {
  return {kText, id, false, "", 0, {text.begin(), text.end()}};
}
Resource Strings(int16_t id, const std::vector<std::string>& items) {
  return {kStringListType, id, false, "", 0, EncodeStringList(items)};
}

// The data carry no terminator, so the length comes from the handle, which must be live.
std::string Contents(Handle handle) {
  return {*handle, size_t(GetHandleSize(handle))};
}

// Three files opened oldest first: base, then module, then document. The newest is current.
class ResourceChainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // -1 means that no file is open. A file left over would sit in the chain and could answer this
    // test's lookups.
    ASSERT_EQ(CurResFile(), -1) << "an earlier test left a file open";
    // The process ID and test name keep tests that run at the same time out of each other's files.
    dir_ =
        fs::temp_directory_path() / ("toolbox_chain_" + std::to_string(getpid()) + "_" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    // TEXT 1 is in both base and module to show shadowing, while the other IDs each exist in one
    // file and so tell where a search went.
    base_ = Open("base", {Text(1, "base one"), Strings(100, {"b1", "b2"}), Text(5, "base five")});
    module_ = Open("module", {Text(1, "module one"), Strings(200, {"m1"}), Text(2, "module two")});
    document_ = Open("document", {Text(3, "document three")});
  }

  void TearDown() override {
    // Closes newest first and skips numbers that are 0, which Close leaves behind for files a test
    // has closed itself.
    for (int16_t refNum : {document_, module_, base_}) {
      if (refNum > 0) CloseResFile(refNum);
    }
    // Counted after the closing, since closing a file is what frees the handles loaded from it.
    EXPECT_EQ(LiveHandleCount(), liveAtStart_) << "resource handles leaked";
    fs::remove_all(dir_);
  }

  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    const fs::path path = dir_ / (name + ".rsrc");
    // The stream is a temporary that ends with the statement, so the bytes are flushed and the
    // file closed before anyone opens the path.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path.string();
  }

  int16_t Open(const std::string& name, const std::vector<Resource>& resources) {
    const int16_t refNum = OpenResFile(Write(name, EncodeResourceFile(resources)).c_str());
    EXPECT_GT(refNum, 0);
    return refNum;
  }

  // Takes the member by reference and sets it to 0 so that TearDown does not close the same number
  // again.
  void Close(int16_t& refNum) {
    CloseResFile(refNum);
    EXPECT_EQ(ResError(), noErr);
    refNum = 0;
  }

  std::string IndString(int16_t listID, int16_t index) {
    // The buffer starts with other text, so an empty result proves that GetIndString cleared it
    // and did not just leave it alone.
    Str255 out = MakeStr255("left over");
    GetIndString(out, listID, index);
    return Str255Bytes(out);
  }

  // Set when the fixture is constructed, before SetUp opens a file. The leak check compares with
  // this number and not with 0, so handles made earlier do not matter.
  const int32_t liveAtStart_ = LiveHandleCount();
  fs::path dir_;
  int16_t base_ = 0, module_ = 0, document_ = 0;
};

TEST_F(ResourceChainTest, Get1ResourceSearchesOnlyTheCurrentFile) {
  EXPECT_EQ(CurResFile(), document_);
  EXPECT_EQ(Get1Resource(kText, 1), nullptr);
  EXPECT_EQ(ResError(), resNotFound);

  // The same lookup that failed in the document succeeds once the module is current, though the
  // base has a TEXT 1 too.
  UseResFile(module_);
  Handle one = Get1Resource(kText, 1);
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(ResError(), noErr);
  EXPECT_EQ(Contents(one), "module one");
  EXPECT_EQ(Get1Resource(kText, 1), one) << "a loaded resource is handed out again";
  EXPECT_EQ(Get1Resource(kText, 5), nullptr);
}

TEST_F(ResourceChainTest, GetResourceSearchesTheCurrentFileThenOlderOnes) {
  Handle one = GetResource(kText, 1);
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(Contents(one), "module one") << "the newer file shadows the older";
  ASSERT_NE(GetResource(kText, 5), nullptr);
  // TEXT 5 is only in the oldest file, so the search has to pass document and module to reach it.
  EXPECT_EQ(Contents(GetResource(kText, 5)), "base five");

  UseResFile(module_);
  EXPECT_EQ(GetResource(kText, 3), nullptr) << "files opened after the current are not searched";
  EXPECT_EQ(ResError(), resNotFound);
  ASSERT_NE(GetResource(kText, 2), nullptr);
}

TEST_F(ResourceChainTest, UseResFileRefusesAnUnknownFile) {
  UseResFile(base_);
  // No open file has this number, so the base chosen just before stays current.
  UseResFile(12345);
  EXPECT_EQ(ResError(), resFNotFound);
  EXPECT_EQ(CurResFile(), base_);
}

TEST_F(ResourceChainTest, ClosingTheCurrentFileMakesTheOneBeforeItCurrent) {
  Handle documentText = Get1Resource(kText, 3);
  ASSERT_NE(documentText, nullptr);
  Close(document_);
  EXPECT_FALSE(IsLiveHandle(documentText)) << "closing frees what the file loaded";
  EXPECT_EQ(CurResFile(), module_);

  // With the base current, closing the newer module must not move the current file.
  UseResFile(base_);
  Close(module_);
  EXPECT_EQ(CurResFile(), base_) << "closing another file keeps the current one";

  // The member is 0 after Close, so 77 serves as a number that belongs to no open file. It is set
  // back to 0 to keep TearDown from closing it.
  CloseResFile(module_ = 77);
  EXPECT_EQ(ResError(), resFNotFound);
  module_ = 0;
  Close(base_);
  EXPECT_EQ(CurResFile(), -1);
}

TEST_F(ResourceChainTest, ClosingTheOldestCurrentFileMakesTheNextOneCurrent) {
  UseResFile(base_);
  // No older file is left to fall back to, so the next newer one, the module and not the document,
  // becomes current.
  Close(base_);
  EXPECT_EQ(CurResFile(), module_);
}

TEST_F(ResourceChainTest, DetachedResourceSurvivesClosingItsFile) {
  Handle list = GetResource(kStringListType, 200);
  ASSERT_NE(list, nullptr);
  // Detaching makes the handle the caller's: it survives the file and has to be disposed of by
  // hand below, or the leak check fails.
  DetachResource(list);
  EXPECT_EQ(ResError(), noErr);
  // The file no longer knows the first handle and loads the list again. This second copy still
  // belongs to the module and dies with it.
  Handle reloaded = GetResource(kStringListType, 200);
  EXPECT_NE(reloaded, list) << "the file forgot the detached handle";

  Close(document_);
  Close(module_);
  ASSERT_TRUE(IsLiveHandle(list));
  EXPECT_FALSE(IsLiveHandle(reloaded));
  Str255 item;
  GetIndStringFromHandle(item, list, 1);
  EXPECT_EQ(Str255Bytes(item), "m1");
  DisposeHandle(list);

  DetachResource(list);
  EXPECT_EQ(ResError(), resNotFound);
}

TEST_F(ResourceChainTest, ReleasedOrDisposedResourceIsLoadedAfresh) {
  UseResFile(base_);
  Handle released = Get1Resource(kText, 1);
  ReleaseResource(released);
  EXPECT_EQ(ResError(), noErr);
  EXPECT_FALSE(IsLiveHandle(released));

  Handle disposed = Get1Resource(kText, 1);
  ASSERT_TRUE(IsLiveHandle(disposed));
  // Disposes of the handle directly, without telling the resource calls. TEXT 5 is loaded next
  // because it may get the freed address; a lookup of TEXT 1 that trusted its remembered address
  // would then return the text of TEXT 5.
  DisposeHandle(disposed);
  // Whatever address the next handle gets, it must hold the right resource.
  Handle five = Get1Resource(kText, 5);
  Handle one = Get1Resource(kText, 1);
  ASSERT_NE(five, nullptr);
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(Contents(five), "base five");
  EXPECT_EQ(Contents(one), "base one");

  Handle plain = NewHandle(1);
  ReleaseResource(plain);
  EXPECT_EQ(ResError(), resNotFound);
  EXPECT_TRUE(IsLiveHandle(plain)) << "a handle that is no resource is left alone";
  DisposeHandle(plain);
}

TEST_F(ResourceChainTest, GetIndStringReadsItemsFromOneThroughTheChain) {
  const struct {
    int16_t list, index;
    const char* text;
  } cases[] = {
      {100, 1, "b1"}, {100, 2, "b2"}, {200, 1, "m1"}, {100, 3, ""},
      {100, 0, ""},   {100, -1, ""},  {999, 1, ""},
  };
  const int32_t live = LiveHandleCount();
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.list << "/" << c.index);
    EXPECT_EQ(IndString(c.list, c.index), c.text);
  }
  // This is the result of the last case, the list 999 that no file has, so that row has to stay
  // last.
  EXPECT_EQ(ResError(), resNotFound);
  EXPECT_EQ(LiveHandleCount(), live) << "reading an item loads no handle";

  // List 200 is in the module, which is newer than the base and so is not searched.
  UseResFile(base_);
  EXPECT_EQ(IndString(200, 1), "");
}

TEST_F(ResourceChainTest, OpenResFileRefusesMissingAndDamagedFiles) {
  std::string error;
  const std::string missing = (dir_ / "missing.rsrc").string();
  EXPECT_EQ(OpenResFile(missing.c_str(), &error), -1);
  EXPECT_EQ(ResError(), resFNotFound);
  EXPECT_NE(error.find(missing), std::string::npos) << error;

  std::vector<uint8_t> bytes = EncodeResourceFile({Text(1, "x")});
  // The map ends the file, so with 4 bytes gone it reaches past the end and opening fails with
  // mapReadErr, not with the error for a missing file.
  bytes.resize(bytes.size() - 4);
  const std::string damaged = Write("damaged", bytes);
  EXPECT_EQ(OpenResFile(damaged.c_str(), &error), -1);
  EXPECT_EQ(ResError(), mapReadErr);
  EXPECT_NE(error.find(damaged), std::string::npos) << error;
  EXPECT_NE(error.find("the map"), std::string::npos) << error;

  EXPECT_EQ(CurResFile(), document_) << "a failed open changes nothing";
}

}  // namespace
