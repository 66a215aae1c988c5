// A fresh temporary folder per test, and modhost's commands run in-process with their printed
// text captured and their progress kept quiet (or handed to the test).
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "cli_error.h"
#include "commands/command.h"
#include "engine/abort_request.h"

// Progress that tells the test of every busy call, if it asks.
class TestProgress : public modhost::ProgressSink {
 public:
  std::function<void(hostkit::BusyEvent)> onBusy;
  void advance(const std::string&, size_t, size_t) override {}
  void busy(hostkit::BusyEvent event, int32_t) override {
    if (onBusy) onBusy(event);
  }
  void finish() override {}
};

class CliTest : public ::testing::Test {
 protected:
  CliTest() {
    std::string pattern = (std::filesystem::temp_directory_path() / "modhost-test-XXXXXX").string();
    folder_ = mkdtemp(pattern.data());
  }
  ~CliTest() override {
    std::filesystem::remove_all(folder_);
    modhost::ClearAbortRequest();
  }

  std::string Path(const std::string& name) const { return (folder_ / name).string(); }
  void WriteFile(const std::string& name, const std::string& bytes) const {
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }
  // The names in the folder, sorted.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // Runs a command; answers its exit status, or throws what it threw.
  int Run(int (*command)(const modhost::CommandArgs&, modhost::CommandContext&),
          const std::vector<std::string>& args) {
    printed_.str({});
    modhost::CommandContext context{printed_, progress_};
    return command(args, context);
  }
  // The one-line reason of a command that fails.
  std::string Failure(int (*command)(const modhost::CommandArgs&, modhost::CommandContext&),
                      const std::vector<std::string>& args) {
    try {
      Run(command, args);
    } catch (const modhost::CliError& error) {
      return error.what();
    }
    ADD_FAILURE() << "the command did not fail";
    return {};
  }
  std::string Printed() const { return printed_.str(); }

  TestProgress progress_;

 private:
  std::filesystem::path folder_;
  std::ostringstream printed_;
};
