// Faults at every point of making a settings record, with the module's resource file as built
// and with one that lacks the string lists: the messages come as the module's rules give them,
// and the channel can be made to show the function afterwards.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "fault_run.h"
#include "toolbox/resource_file.h"
#include "toolbox/resources.h"

namespace {

using hostkit::Function;

struct SettingsCase {
  const char* name;
  Function function;
  bool withStringLists;
  FaultPoints points;
};

// The points: the record's one allocation and the service calls that fill it.
const SettingsCase kCases[] = {
    {"RMS", Function::RMS, true, {1, 0, 0, 4}},
    {"Noise", Function::Noise, true, {1, 0, 0, 4}},
    {"RMS_without_string_lists", Function::RMS, false, {1, 0, 0, 4}},
    {"Noise_without_string_lists", Function::Noise, false, {1, 0, 0, 4}},
};

// A copy of the module in a folder of its own, beside its resource file without the string
// lists.
class ModuleWithoutStringLists {
 public:
  ModuleWithoutStringLists() {
    char folder[] = "/tmp/rmsnoise-faults-XXXXXX";
    folder_ = mkdtemp(folder);
    path_ = folder_ / std::filesystem::path(RMSNOISE_MODULE_PATH).filename();
    std::filesystem::copy_file(RMSNOISE_MODULE_PATH, path_);
    std::ifstream in(hostkit::Module::ResourcePathFor(RMSNOISE_MODULE_PATH), std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    std::vector<Resource> kept;
    for (const Resource& resource : DecodeResourceFile(bytes)) {
      if (resource.type != kStringListType) kept.push_back(resource);
    }
    const std::vector<uint8_t> file = EncodeResourceFile(kept);
    std::ofstream(hostkit::Module::ResourcePathFor(path_), std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
  }
  ~ModuleWithoutStringLists() { std::filesystem::remove_all(folder_); }
  const std::string& path() const { return path_; }

 private:
  std::filesystem::path folder_;
  std::string path_;
};

struct Outcome {
  bool shown = false;
  bool shownAgain = false;
  std::string name;  // of the function, once shown
};

Outcome RunCreation(FaultRun& run, Function function) {
  run.doc().addChannel("In");
  run.doc().addChannel("Out");
  Outcome outcome;
  run.Arm();
  outcome.shown = run.host().showFunction(2, function);
  run.Disarm();
  outcome.shownAgain = run.host().showFunction(2, function);
  outcome.name = run.host().functionName(2);
  return outcome;
}

class SettingsFaults : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(SettingsFaults, EveryPointOfMakingTheRecord) {
  const SettingsCase& c = GetParam();
  const ModuleWithoutStringLists reduced;
  const std::string module = c.withStringLists ? std::string() : reduced.path();
  const std::string outOfMemory =
      c.function == Function::RMS ? "RMS: Out of memory." : "Noise: Out of memory.";
  const std::string missing = std::string("Could not find STR# resource with ID=") +
                              (c.function == Function::RMS ? "3900" : "3800");
  // Without list 2015 the dispatcher's message reads as empty.
  const std::string escaped = c.withStringLists ? EscapedFailureMessage() : "";
  for (Fault fault : kAllFaults) {
    WalkPoints<Outcome>(
        fault, c.points, [&](FaultRun& run) { return RunCreation(run, c.function); },
        [&](int k, const Outcome& counted, const RunRecord& countedRecord, const Outcome& faulted,
            const RunRecord& record) {
          EXPECT_TRUE(counted.shown);
          EXPECT_EQ(countedRecord.reports,
                    c.withStringLists ? std::vector<std::string>{} : std::vector{missing});
          EXPECT_FALSE(faulted.shown) << "no record may come back from a failed creation";
          EXPECT_TRUE(faulted.shownAgain);
          EXPECT_EQ(faulted.name, counted.name);
          if (fault == Fault::Allocation) {
            EXPECT_EQ(k, 1);
            EXPECT_EQ(record.reports, std::vector{outOfMemory});
          } else {
            ASSERT_EQ(fault, Fault::Throw);
            ExpectReportsAfterAThrow(countedRecord, record, escaped);
          }
        },
        {module});
  }
}

INSTANTIATE_TEST_SUITE_P(BothFunctions, SettingsFaults, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
