// Loading string lists from the current resource file, reporting missing ones, and releasing
// working handles.
#include <gtest/gtest.h>

#include "fake_services.h"
#include "framework/host_table.h"
#include "temp_resource_file.h"
#include "toolbox/memory.h"
#include "toolbox/text.h"
#include "util/resources.h"

namespace {

// The tests open temporary resource files and load string lists from them, while the fake host
// records the adopt, dispose and error services. Error texts are copied into reports as they
// arrive, since the service receives only the address of a Str255. Handles are real ones from the
// toolbox, so a test that ends up holding one disposes of it itself.
class Resources : public ::testing::Test {
 protected:
  Resources() {
    gHostTable = host.table();
    host.Before(kHostReportError, [this](const fake::ServiceCall& call) {
      reports.push_back(Str255Bytes(*reinterpret_cast<const Str255*>(call.words[0])));
    });
  }
  fake::FakeServices host;
  std::vector<std::string> reports;
};

TEST_F(Resources, AMissingListIsReportedWithItsTypeAndID) {
  TempResourceFile file({TempResourceFile::StringList(3800, {"Noise"})});
  EXPECT_EQ(LoadStringList(3900), nullptr);
  EXPECT_EQ(LoadStringList(-7), nullptr);
  EXPECT_EQ(reports, (std::vector<std::string>{"Could not find STR# resource with ID=3900",
                                               "Could not find STR# resource with ID=-7"}));
}

TEST_F(Resources, OnlyTheCurrentFileIsSearched) {
  TempResourceFile older({TempResourceFile::StringList(3900, {"RMS"})});
  // The file opened last is the current one, so list 3900 in the older file is not found although
  // that file is still open.
  TempResourceFile current({TempResourceFile::StringList(3800, {"Noise"})});
  EXPECT_EQ(LoadStringList(3900), nullptr);
  EXPECT_EQ(reports.size(), 1u);
}

TEST_F(Resources, ALoadedListIsDetachedAndAdoptedByTheHost) {
  Handle list;
  {
    // The inner scope closes the file before the list is read again; a handle still owned by the
    // file would not outlive it.
    TempResourceFile file({TempResourceFile::StringList(3900, {"RMS", "two"})});
    list = LoadStringList(3900);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(host.indices(), std::vector<int>{kHostAdoptHandle});
    EXPECT_EQ(host.calls()[0].words[0], reinterpret_cast<intptr_t>(list));
  }
  // The file is closed; the handle still holds the list.
  ASSERT_TRUE(IsLiveHandle(list));
  Str255 item;
  GetIndStringFromHandle(item, list, 2);
  EXPECT_EQ(Str255Bytes(item), "two");
  EXPECT_TRUE(reports.empty());
  DisposeHandle(list);
}

TEST_F(Resources, DisposeAndClearReleasesOnceAndEmptiesTheVariable) {
  Handle variable = NewHandle(8);
  const Handle made = variable;
  DisposeHandleAndClear(variable);
  EXPECT_EQ(variable, nullptr);
  // The variable is already null, so this second call must reach no service; a repeated release
  // would show as a second index.
  DisposeHandleAndClear(variable);
  ASSERT_EQ(host.indices(), std::vector<int>{kHostDisposeHandle});
  EXPECT_EQ(host.calls()[0].words[0], reinterpret_cast<intptr_t>(made));
  // The fake only records the dispose service, so the memory is still allocated and is freed here.
  DisposeHandle(made);
}

}  // namespace
