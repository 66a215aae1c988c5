// Runs the rsrc tool in a folder of its own for each test.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

struct RunResult {
  // The tool's exit code, or -1 when it did not exit normally, for example when a signal ended it.
  int status;
  std::string output;  // standard output and error together
};

class RsrcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process ID and test name keep tests that run at the same time apart. A parameterized
    // test has a slash in its name, so the path can be more than one level deep, which
    // create_directories allows.
    dir_ = std::filesystem::temp_directory_path() /
           ("rsrc_test_" + std::to_string(getpid()) + "_" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  std::string Write(const std::string& name, const std::string& text) const {
    std::ofstream(Path(name), std::ios::binary) << text;
    return Path(name);
  }

  static std::string Read(const std::string& path) {
    std::ifstream stream(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
  }

  static RunResult Rsrc(const std::vector<std::string>& args) {
    // RSRC_PATH must be a string literal to join with its neighbours. The single quotes keep
    // spaces in arguments from the shell, so an argument must not contain a single quote itself.
    std::string command = "'" RSRC_PATH "'";
    for (const std::string& arg : args) command += " '" + arg + "'";
    command += " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string output;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    const int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
  }

  std::filesystem::path dir_;
};
