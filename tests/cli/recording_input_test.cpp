// Inputs that are not regular files: a folder, a FIFO and a device behind a link are refused by
// their kind for every format, before anything opens them for reading (a FIFO would block).
#include <sys/stat.h>
#include <unistd.h>

#include "cli_fixture.h"
#include "io/formats.h"
#include "io/recording_source.h"

namespace {

class RecordingInput : public CliTest {};

TEST_F(RecordingInput, WhatIsNoRegularFileIsRefusedByItsKind) {
#ifdef MODHOST_NATIVE_FEATURES
  const std::vector<std::string> extensions = {".csv", ".edf", ".bdf", ".wav", ".xyz"};
#else
  const std::vector<std::string> extensions = {".csv", ".xyz"};
#endif
  for (const std::string& extension : extensions) {
    std::filesystem::create_directory(Path("folder" + extension));
    ASSERT_EQ(mkfifo(Path("fifo" + extension).c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", Path("zero" + extension));
    const struct {
      std::string name;
      std::string kind;
    } cases[] = {{"folder", "is a folder"},
                 {"fifo", "is a FIFO (named pipe)"},
                 {"zero", "is a character device"}};
    for (const auto& c : cases) {
      const std::string path = Path(c.name + extension);
      try {
        modhost::OpenRecording(path, {100});
        ADD_FAILURE() << path << " accepted";
      } catch (const modhost::CliError& error) {
        EXPECT_EQ(std::string(error.what()), path + ": " + c.kind + ", not a regular file");
      }
    }
  }
}

}  // namespace
