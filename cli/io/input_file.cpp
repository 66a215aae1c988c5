/*
 * Opens a regular file once and reads it by offset through the same descriptor until destruction.
 * The kind is checked twice, by path before the open and on the descriptor after it, because the
 * path may name another file by then. The size is the one seen at opening, so a file that shrinks
 * later is noticed only by the read that comes up short.
 */
#include "io/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli_error.h"
#include "io/file_kind.h"
#include "io/positioned_io.h"

namespace modhost {

namespace {

void CheckMode(const std::string& path, mode_t mode) {
  if (!S_ISREG(mode)) throw CliError(path + ": is " + FileKindOf(mode) + ", not a regular file");
}

}  // namespace

void CheckRegularFile(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) {
    throw CliError(path + ": cannot open: " + std::strerror(errno));
  }
  CheckMode(path, status.st_mode);
}

InputFile::InputFile(const std::string& path) : path_(path) {
  CheckRegularFile(path);
  // Non-blocking, so that a file replaced by a FIFO since the check cannot hang the open.
  descriptor_ = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (descriptor_ < 0) throw CliError(path + ": cannot open: " + std::strerror(errno));
  struct stat status {};
  if (fstat(descriptor_, &status) != 0 || !S_ISREG(status.st_mode)) {
    const mode_t mode = status.st_mode;
    // The destructor does not run when a constructor throws, so the descriptor must be closed
    // here.
    close(descriptor_);
    CheckMode(path, mode);
    throw CliError(path + ": cannot read its status");
  }
  size_ = int64_t(status.st_size);
}

InputFile::~InputFile() {
  if (descriptor_ >= 0) close(descriptor_);
}

void InputFile::readAt(int64_t offset, std::span<char> out) const {
  const ssize_t got = ReadAllAt(descriptor_, out.data(), out.size(), offset);
  if (got < 0) throw CliError(path_ + ": cannot read: " + std::strerror(errno));
  // Asked for 50 bytes at offset 100 and given 30, this reports that the file ends at byte 130.
  if (size_t(got) < out.size()) {
    throw CliError(path_ + ": the file ends at byte " + std::to_string(offset + got) +
                   ", before the " + std::to_string(out.size()) + " bytes at " +
                   std::to_string(offset) + " (was it cut short while being read?)");
  }
}

}  // namespace modhost
