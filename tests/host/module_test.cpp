// Loading a module file: its entries, the resource file beside it, and clear errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "hostkit/error.h"
#include "hostkit/host.h"
#include "toolbox/resource_file.h"
#include "toolbox/resources.h"

namespace {

namespace fs = std::filesystem;
using hostkit::HostError;
using hostkit::Module;

// A folder of its own for one test, removed with everything in it.
class TempFolder {
 public:
  // mkdtemp fills in the six X's in place, so the name has to be a writable array and not a string
  // literal. The path is copied into path_ before the array goes out of scope.
  TempFolder() {
    char name[] = "/tmp/hostkit-module-XXXXXX";
    path_ = mkdtemp(name);
  }
  ~TempFolder() { fs::remove_all(path_); }
  fs::path operator/(const std::string& name) const { return path_ / name; }

 private:
  fs::path path_;
};

// Writes a file holding a single string list, number 2015. Files made by this helper have equal
// contents, so a test can tell them apart only by their reference numbers.
void WriteResourceFile(const fs::path& path) {
  Resource list;
  list.type = kStringListType;
  list.id = 2015;
  list.data = EncodeStringList({"An error."});
  std::vector<uint8_t> bytes = EncodeResourceFile({list});
  // The stream is a temporary, so it is flushed and closed at the end of this statement and the
  // caller can open the file at once.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Returns the message of the HostError, or an empty string when the module loads. An unexpected
// success then fails the searches for a name in the text, since find gives npos.
std::string LoadError(const std::string& path) {
  try {
    Module module(path);
  } catch (const HostError& error) {
    return error.what();
  }
  return "";
}

TEST(ModuleTest, ResourceFileLiesBesideTheModuleWithItsExtensionReplaced) {
  EXPECT_EQ(Module::ResourcePathFor("/opt/mods/rmsnoise.so"), "/opt/mods/rmsnoise.rsrc");
  EXPECT_EQ(Module::ResourcePathFor("build/rmsnoise"), "build/rmsnoise.rsrc");
}

TEST(ModuleTest, LoadErrorsNameTheFileAndTheProblem) {
  std::string missing = LoadError("/nonexistent/rmsnoise.so");
  EXPECT_NE(missing.find("/nonexistent/rmsnoise.so"), std::string::npos) << missing;

  std::string noMain2 = LoadError(TEST_MODULE_MAIN1_ONLY_PATH);
  EXPECT_NE(noMain2.find(TEST_MODULE_MAIN1_ONLY_PATH), std::string::npos) << noMain2;
  EXPECT_NE(noMain2.find("Main2"), std::string::npos) << noMain2;

  TempFolder folder;
  // The copy stands alone in a new folder, so the module itself can load and the absent
  // module.rsrc is what the error has to name.
  fs::copy_file(TEST_MODULE_PATH, folder / "module.so");
  std::string noResources = LoadError((folder / "module.so").string());
  EXPECT_NE(noResources.find((folder / "module.rsrc").string()), std::string::npos) << noResources;
}

TEST(ModuleTest, EntryCallsRunWithTheModulesResourceFileCurrent) {
  TempFolder folder;
  fs::copy_file(TEST_MODULE_PATH, folder / "module.so");
  WriteResourceFile(folder / "module.rsrc");
  WriteResourceFile(folder / "other.rsrc");
  int16_t before = OpenResFile((folder / "other.rsrc").c_str());
  ASSERT_GT(before, 0);
  {
    hostkit::Host host(std::make_unique<Module>((folder / "module.so").string()));
    int16_t moduleFile = host.module().resourceFile();
    ASSERT_GT(moduleFile, 0);
    // With the other file made current first, an answer equal to moduleFile shows that the call
    // itself switched files, and the check after it shows that it switched back.
    UseResFile(before);
    for (hostkit::Function function : hostkit::kFunctions) {
      EXPECT_EQ(host.interfaceCode(function), moduleFile);
      EXPECT_EQ(CurResFile(), before) << "the file current before the call is current again";
    }
    EXPECT_TRUE(host.breaches().empty());
  }
  // The host and its module went at the end of the block above, while the other file was still
  // open.
  EXPECT_EQ(CurResFile(), before) << "closing the module's file leaves the chain as it was";
  CloseResFile(before);
}

}  // namespace
