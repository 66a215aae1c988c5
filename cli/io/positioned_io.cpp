/*
 * Loops around positioned system calls that resume after a signal or a short count and leave the
 * descriptor's own file offset alone.
 */
#include "io/positioned_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace modhost {

bool WriteAllAt(int fd, const char* bytes, size_t size, int64_t offset) {
  for (size_t at = 0; at < size;) {
    const ssize_t put = ::pwrite(fd, bytes + at, size - at, off_t(offset + int64_t(at)));
    if (put < 0 && errno == EINTR) continue;
    // A write of 0 bytes sets no errno, so a stale value is cleared for the caller to tell this
    // case apart.
    if (put == 0) errno = 0;
    if (put <= 0) return false;
    at += size_t(put);
  }
  return true;
}

bool ReserveRoomFor(int fd, uint64_t bytes) {
  if (bytes == 0) return true;
  int result = 0;
  do {
    result = ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, off_t(bytes));
  } while (result != 0 && errno == EINTR);
  return result == 0 || errno != ENOSPC;
}

ssize_t ReadAllAt(int fd, char* bytes, size_t size, int64_t offset) {
  size_t at = 0;
  while (at < size) {
    const ssize_t got = ::pread(fd, bytes + at, size - at, off_t(offset + int64_t(at)));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    // End of file: the count returned is then smaller than size, which is not an error here.
    if (got == 0) break;
    at += size_t(got);
  }
  return ssize_t(at);
}

}  // namespace modhost
