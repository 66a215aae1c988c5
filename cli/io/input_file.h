// A recording file opened for reading by position. The kind of file is checked before it is
// opened, so that a FIFO, a device or a folder is refused by name instead of blocking or being
// read for ever.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace modhost {

// Throws CliError unless path names a regular file (links followed), naming what it is.
void CheckRegularFile(const std::string& path);

class InputFile {
 public:
  explicit InputFile(const std::string& path);  // CliError naming the file and the problem
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  const std::string& path() const { return path_; }
  int descriptor() const { return descriptor_; }
  int64_t size() const { return size_; }

  // Fills `out` with the bytes at `offset`; CliError when the file ends sooner or cannot be read.
  void readAt(int64_t offset, std::span<char> out) const;

 private:
  std::string path_;
  int descriptor_ = -1;
  int64_t size_ = 0;
};

}  // namespace modhost
