// The module through dlopen and its real entries: the common selectors, unknown selectors,
// the extension references and one channel of each function.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <utility>

#include "module_host.h"
#include "toolbox/resource_file.h"
#include "toolbox/resources.h"

namespace {

using hostkit::Function;

class Entries : public ModuleHostTest {};

// The parameter block is null here, so selectors 1 to 5 must answer without reading it.
TEST_F(Entries, CommonSelectorsAnswerThroughBothEntriesWithoutAParameterBlock) {
  for (Function f : hostkit::kFunctions) {
    const ModuleEntry entry = host().module().entry(f);
    const HostServiceTable* table = &host().serviceTable();
    // 65539 is 0x10003 and does not fit in 16 bits, so the entry has to return its answer in full
    // width.
    EXPECT_EQ(entry(1, nullptr, table), 65539) << FunctionLabel(f);
    EXPECT_EQ(entry(2, nullptr, table), 1) << FunctionLabel(f);
    EXPECT_EQ(entry(3, nullptr, table), 0) << FunctionLabel(f);
    EXPECT_EQ(entry(4, nullptr, table), 0) << FunctionLabel(f);
    EXPECT_EQ(entry(5, nullptr, table), 0) << FunctionLabel(f);
    EXPECT_EQ(host().interfaceCode(f), 65539);
  }
}

// The host's table of functions against the module: each row's string list and dialogs are in
// the module's resource file, and the function names itself by the row's label.
TEST_F(Entries, EveryFunctionOfTheTableHasItsResourcesAndLabel) {
  std::ifstream file(hostkit::Module::ResourcePathFor(RMSNOISE_MODULE_PATH), std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
  // Resource IDs are unique only within a type, so the set holds pairs of type and ID.
  std::set<std::pair<OSType, int16_t>> resources;
  for (const Resource& resource : DecodeResourceFile(bytes)) {
    resources.insert({resource.type, resource.id});
  }
  for (const hostkit::FunctionFacts& facts : hostkit::kFunctionFacts) {
    SCOPED_TRACE(facts.label);
    EXPECT_TRUE(resources.count({kStringListType, facts.stringList}));
    EXPECT_TRUE(resources.count({kDialogType, facts.settingsDialog}));
    EXPECT_TRUE(resources.count({kDialogType, facts.windowDialog}));
    const int16_t channel = doc().addChannel(facts.word);
    ASSERT_TRUE(host().showFunction(channel, facts.function));
    EXPECT_EQ(host().functionName(channel), facts.label);
  }
}

TEST_F(Entries, UnknownSelectorsAnswerZero) {
  doc().addChannel("EMG");
  ASSERT_TRUE(host().showFunction(1, Function::RMS));
  for (Function f : hostkit::kFunctions) {
    for (int32_t selector : {18, 100, -1, 0x7FFF}) {
      SelectorParams p{};
      // Both entries get the settings of channel 1, which shows RMS, so the Noise entry must turn
      // the selector down without relying on settings of its own kind.
      p.hasData.settings = SettingsOf(1);
      EXPECT_EQ(host().call(f, int16_t(selector), p), 0) << selector;
    }
  }
  // A call that fails also answers 0. The empty error list shows that these zeros come from
  // selectors passed over and not from failures.
  EXPECT_TRUE(host().reportedErrors().empty());
}

TEST_F(Entries, TheSelectorWordCountsByItsLowSixteenBits) {
  for (Function f : hostkit::kFunctions) {
    const ModuleEntry entry = host().module().entry(f);
    const HostServiceTable* table = &host().serviceTable();
    // The upper half differs each time and must not matter: 0x00050001 acts as selector 1 and
    // 0x7FFF0002 as selector 2. The low half of 0x8000FFFF is 0xFFFF, which is -1 as a signed word
    // and so an unknown selector.
    EXPECT_EQ(entry(0x00050001, nullptr, table), 65539);
    EXPECT_EQ(entry(0x7FFF0002, nullptr, table), 1);
    EXPECT_EQ(entry(int32_t(0x8000FFFF), nullptr, table), 0);
  }
}

TEST_F(Entries, EachFunctionNamesItselfAndItsSource) {
  // The title differs from the channel name, so the source texts below show that the title is what
  // they use.
  doc().addChannel("EMG", "EMG left");
  doc().addChannel("Out");
  doc().addChannel("Out2");
  ASSERT_TRUE(host().showFunction(2, Function::RMS));
  ASSERT_TRUE(host().showFunction(3, Function::Noise));
  // Setting 8193 chooses the source, here channel 1 for both functions.
  host().applySetting(2, 8193, int16_t(1));
  host().applySetting(3, 8193, int16_t(1));
  EXPECT_EQ(host().functionName(2), "RMS");
  EXPECT_EQ(host().functionName(3), "Noise");
  EXPECT_EQ(host().sourceTitle(2), "RMS of EMG left");
  EXPECT_EQ(host().sourceTitle(3), "Noise of EMG left");
}

}  // namespace
