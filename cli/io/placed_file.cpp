#include "io/placed_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "cli_error.h"

namespace modhost {

namespace {

constexpr size_t kBufferBytes = size_t(1) << 20;
// The part of a mapped file that is mapped at a time: what it holds counts as the process's
// memory, which must not grow with the file.
constexpr uint64_t kWindowBytes = uint64_t(16) << 20;

}  // namespace

PlacedFile::PlacedFile(const std::string& path, const std::string& name, bool truncate)
    : name_(name), fd_(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666)) {
  if (fd_ < 0) fail("cannot create", errno);
  // Emptied only when it holds something: truncating makes some file systems write the whole
  // file out when it is closed, which a new file does not need.
  struct stat status {};
  if (::fstat(fd_, &status) != 0) fail("cannot create", errno);
  if (truncate && status.st_size != 0 && ::ftruncate(fd_, 0) != 0) fail("cannot create", errno);
  buffer_.resize(kBufferBytes);
}

PlacedFile::PlacedFile(const std::string& path, const std::string& name, ThroughMapping mapping)
    : name_(name), fd_(::open(path.c_str(), O_RDWR | O_CLOEXEC)), mappedSize_(mapping.size) {
  if (fd_ < 0) fail("cannot open", errno);
}

PlacedFile::~PlacedFile() {
  unmap();
  if (fd_ >= 0) ::close(fd_);
}

void PlacedFile::reserveRoom(uint64_t size) {
  const int error = ::posix_fallocate(fd_, 0, off_t(size));
  if (error != 0) fail("cannot write", error);
}

char* PlacedFile::reserve(uint64_t offset, size_t bytes) {
  if (mappedSize_) {
    if (offset + bytes > *mappedSize_) {
      throw CliError(name_ + ": cannot write: a piece lies beyond the end of the file");
    }
    if (window_ == nullptr || offset < windowStart_ ||
        offset + bytes > windowStart_ + windowBytes_) {
      unmap();
      const uint64_t page = uint64_t(sysconf(_SC_PAGESIZE));
      windowStart_ = offset / page * page;
      windowBytes_ = size_t(std::min(*mappedSize_ - windowStart_,
                                     std::max(kWindowBytes, offset + bytes - windowStart_)));
      void* at = ::mmap(nullptr, windowBytes_, PROT_READ | PROT_WRITE, MAP_SHARED, fd_,
                        off_t(windowStart_));
      if (at == MAP_FAILED) fail("cannot write", errno);
      window_ = static_cast<char*>(at);
    }
    return window_ + (offset - windowStart_);
  }
  if (buffered_ != 0 && (offset != start_ + buffered_ || buffer_.size() - buffered_ < bytes)) {
    drain();
  }
  if (buffered_ == 0) start_ = offset;
  if (buffer_.size() < bytes) buffer_.resize(bytes);
  return buffer_.data() + buffered_;
}

void PlacedFile::commit(size_t bytes) {
  if (!mappedSize_) buffered_ += bytes;
}

void PlacedFile::drain() {
  size_t at = 0;
  while (at < buffered_) {
    const ssize_t n = ::pwrite(fd_, buffer_.data() + at, buffered_ - at, off_t(start_ + at));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) fail("cannot write", n < 0 ? errno : ENOSPC);
    at += size_t(n);
  }
  start_ += buffered_;
  buffered_ = 0;
}

void PlacedFile::unmap() {
  if (window_ != nullptr) ::munmap(window_, windowBytes_);
  window_ = nullptr;
}

void PlacedFile::close(std::optional<uint64_t> size) {
  unmap();
  drain();
  if (size) {
    struct stat status {};
    if (::fstat(fd_, &status) != 0) fail("cannot write", errno);
    if (S_ISREG(status.st_mode) && uint64_t(status.st_size) != *size) {
      throw CliError(name_ + ": cannot write: the file holds " + std::to_string(status.st_size) +
                     " bytes of the " + std::to_string(*size) + " written");
    }
  }
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) fail("cannot write", errno);
}

void PlacedFile::fail(const char* what, int error) {
  throw CliError(name_ + ": " + what + ": " + std::strerror(error));
}

}  // namespace modhost
