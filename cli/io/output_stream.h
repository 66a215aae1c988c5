// A file opened for writing whose every failure (cannot create, disk full) is a CliError naming
// the file.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace modhost {

class OutputStream {
 public:
  explicit OutputStream(const std::string& path);
  ~OutputStream();
  OutputStream(const OutputStream&) = delete;
  OutputStream& operator=(const OutputStream&) = delete;

  void write(std::string_view bytes);
  // Flushes and closes; a failure to do so is reported here.
  void close();

 private:
  void fail(const char* what);

  std::string path_;
  std::FILE* file_;
};

}  // namespace modhost
