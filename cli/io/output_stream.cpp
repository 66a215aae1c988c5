#include "io/output_stream.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "io/written_file.h"

namespace modhost {

namespace {

constexpr size_t kBufferBytes = size_t(1) << 20;
constexpr size_t kWriteThroughBytes = size_t(1) << 16;

}  // namespace

OutputStream::OutputStream(const std::string& path, const std::string& name)
    : name_(name.empty() ? path : name),
      fd_(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)) {
  if (fd_ < 0) fail("cannot create", errno);
}

// Bytes still in the buffer are dropped without a message when close was not called.
OutputStream::~OutputStream() {
  if (fd_ >= 0) ::close(fd_);
}

void OutputStream::write(std::string_view bytes) {
  // Nothing to copy: a fresh stream has no buffer yet.
  if (bytes.empty()) return;
  // A large piece goes to the file as it is, not copied through the buffer.
  if (bytes.size() >= kWriteThroughBytes) {
    drain();
    put(bytes.data(), bytes.size());
    written_ += bytes.size();
    return;
  }
  makeRoom(bytes.size());
  std::memcpy(buffer_.data() + buffered_, bytes.data(), bytes.size());
  buffered_ += bytes.size();
}

char* OutputStream::reserve(size_t bytes) {
  makeRoom(bytes);
  return buffer_.data() + buffered_;
}

void OutputStream::makeRoom(size_t bytes) {
  if (buffer_.size() - buffered_ >= bytes) return;
  // The buffer grows with what is written, up to its full size: a file of a few rows, of which
  // a run may hold many at once, keeps a small one.
  if (buffer_.size() < kBufferBytes) {
    buffer_.resize(std::min(kBufferBytes, std::max(2 * buffer_.size(), buffered_ + bytes)));
  }
  if (buffer_.size() - buffered_ < bytes) drain();
  if (buffer_.size() < bytes) buffer_.resize(bytes);
}

void OutputStream::commit(size_t bytes) {
  buffered_ += bytes;
}

void OutputStream::drain() {
  put(buffer_.data(), buffered_);
  written_ += buffered_;
  buffered_ = 0;
}

void OutputStream::put(const char* bytes, size_t size) {
  size_t at = 0;
  while (at < size) {
    const ssize_t n = ::write(fd_, bytes + at, size - at);
    if (n < 0 && errno == EINTR) continue;
    // A write that returns 0 sets no errno, so it is reported as a full disk.
    if (n <= 0) fail("cannot write", n < 0 ? errno : ENOSPC);
    at += size_t(n);
  }
}

void OutputStream::close() {
  drain();
  CloseWrittenFile(fd_, name_, written_);
  std::vector<char>().swap(buffer_);
}

void OutputStream::fail(const char* what, int error) {
  ThrowWriteFailure(name_, what, error);
}

}  // namespace modhost
