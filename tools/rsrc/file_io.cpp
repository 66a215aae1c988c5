/*
 * Reads whole files into memory and replaces files by way of a temporary one. Failures of the
 * system calls end in Fail, which takes the errno as an argument because later cleanup calls may
 * change it.
 */
#include "file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "source_error.h"

namespace {

[[noreturn]] void Fail(const std::string& path, const std::string& doing, int error) {
  throw SourceError(path + ": cannot " + doing + ": " + std::strerror(error));
}

// One write may take fewer bytes than asked, so the loop goes on from the count so far. A call
// interrupted by a signal is repeated.
bool WriteAll(int fd, const std::vector<uint8_t>& bytes) {
  size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    written += size_t(n);
  }
  return true;
}

}  // namespace

std::vector<uint8_t> ReadWholeFile(const std::string& path) {
  std::ifstream stream(path, std::ios::binary);
  if (!stream) Fail(path, "read", errno);
  std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(stream),
                             std::istreambuf_iterator<char>()};
  if (stream.bad()) Fail(path, "read", errno);
  return bytes;
}

void WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes) {
  // A file in the same directory is on the same file system, which rename needs.
  std::string temporary = path + ".XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) Fail(path, "create a temporary file beside it", errno);
  // mkstemp makes the file private to its owner, so its mode is widened before the rename.
  const bool written = WriteAll(fd, bytes) && fchmod(fd, 0644) == 0;
  const int writeError = errno;
  // close comes first in the test so that the descriptor is closed even after a failed write.
  if (close(fd) != 0 || !written) {
    const int error = written ? errno : writeError;
    unlink(temporary.c_str());
    Fail(path, "write", error);
  }
  if (rename(temporary.c_str(), path.c_str()) != 0) {
    const int error = errno;
    unlink(temporary.c_str());
    Fail(path, "replace", error);
  }
}
