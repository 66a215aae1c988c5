#include "io/placed_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "io/positioned_io.h"
#include "io/written_file.h"

namespace modhost {

namespace {

constexpr size_t kBufferBytes = size_t(1) << 20;

}  // namespace

PlacedFile::PlacedFile(const std::string& path, const std::string& name, bool truncate)
    : name_(name), fd_(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666)) {
  if (fd_ < 0) fail("cannot create", errno);
  // Emptied only when it holds something: truncating makes some file systems write the whole
  // file out when it is closed, which a new file does not need.
  struct stat status {};
  if (::fstat(fd_, &status) != 0) fail("cannot create", errno);
  if (truncate && status.st_size != 0 && ::ftruncate(fd_, 0) != 0) fail("cannot create", errno);
}

PlacedFile::~PlacedFile() {
  if (fd_ >= 0) ::close(fd_);
}

void PlacedFile::reserveRoom(uint64_t bytes) {
  if (!ReserveRoomFor(fd_, bytes)) fail("cannot write", errno);
}

char* PlacedFile::reserve(uint64_t offset, size_t bytes) {
  if (buffered_ != 0 && (offset != start_ + buffered_ || buffer_.size() - buffered_ < bytes)) {
    drain();
  }
  if (buffered_ == 0) start_ = offset;
  // The buffer is made by the process that writes: a file opened before the workers start
  // costs them no memory.
  if (buffer_.size() < bytes) buffer_.resize(std::max(bytes, kBufferBytes));
  return buffer_.data() + buffered_;
}

void PlacedFile::commit(size_t bytes) {
  buffered_ += bytes;
}

void PlacedFile::drain() {
  if (!WriteAllAt(fd_, buffer_.data(), buffered_, int64_t(start_))) {
    // WriteAllAt leaves errno 0 when the system took nothing, which is reported as a full disk.
    fail("cannot write", errno != 0 ? errno : ENOSPC);
  }
  start_ += buffered_;
  buffered_ = 0;
}

void PlacedFile::close(std::optional<uint64_t> size) {
  drain();
  CloseWrittenFile(fd_, name_, size);
}

void PlacedFile::fail(const char* what, int error) {
  ThrowWriteFailure(name_, what, error);
}

}  // namespace modhost
