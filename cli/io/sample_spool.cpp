/*
 * Floats pass through a memory buffer into an unnamed temporary file and are read back by
 * position. reserve() and commit() fill the buffer, drain() writes it at float written_ and moves
 * that mark on, and read() drains first so that it also finds floats just committed. Positions
 * count floats and become byte offsets only at the system calls.
 */
#include "io/sample_spool.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "cli_error.h"
#include "io/positioned_io.h"

namespace modhost {

namespace {

constexpr size_t kBufferFloats = size_t(1) << 18;

std::atomic<size_t> gOpenSpools{0};

}  // namespace

size_t SampleSpool::openSpools() {
  return gOpenSpools.load();
}

SampleSpool::SampleSpool(const std::string& beside, const std::string& destination)
    : destination_(destination) {
  const std::filesystem::path path(beside);
  std::string pattern =
      (path.parent_path() / ("." + path.filename().string() + ".spool-XXXXXX")).string();
  fd_ = mkstemp(pattern.data());
  if (fd_ < 0) fail(errno);
  // Without a name the file lives only as long as a descriptor to it is open, including those
  // inherited by forked processes.
  unlink(pattern.c_str());
  ++gOpenSpools;
}

SampleSpool::~SampleSpool() {
  close(fd_);
  --gOpenSpools;
}

void SampleSpool::reserveRoom(uint64_t count) {
  if (!ReserveRoomFor(fd_, count * sizeof(float))) fail(errno);
}

// The buffer is resized only when nothing is gathered in it, and the pointer returned holds until
// the next reserve().
float* SampleSpool::reserve(size_t count) {
  if (buffer_.size() - buffered_ < count && buffered_ != 0) drain();
  // The buffer is made by the process that appends: a spool made before the workers start
  // costs the others no memory.
  if (buffer_.size() < count) buffer_.resize(std::max(count, kBufferFloats));
  return buffer_.data() + buffered_;
}

void SampleSpool::commit(size_t count) {
  buffered_ += count;
}

void SampleSpool::drain() {
  if (!WriteAllAt(fd_, reinterpret_cast<const char*>(buffer_.data()), buffered_ * sizeof(float),
                  int64_t(written_ * sizeof(float)))) {
    fail(errno != 0 ? errno : ENOSPC);
  }
  written_ += buffered_;
  buffered_ = 0;
}

void SampleSpool::flush() {
  if (buffered_ != 0) drain();
}

void SampleSpool::read(uint64_t first, std::span<float> out) {
  if (buffered_ != 0) drain();
  const ssize_t got = ReadAllAt(fd_, reinterpret_cast<char*>(out.data()), out.size_bytes(),
                                int64_t(first * sizeof(float)));
  if (got < 0) fail(errno);
  // A range that reaches past the end of the file is an error, not a short read.
  if (size_t(got) < out.size_bytes()) fail(EIO);
}

void SampleSpool::release(uint64_t first, uint64_t count) {
  const uint64_t page = uint64_t(sysconf(_SC_PAGESIZE));
  // Rounded inward, so that floats sharing a page with the range survive: with 4096-byte pages,
  // first = 1000 and count = 3000 cover bytes 4000 to 16000, and only 4096 to 12288 are freed.
  const uint64_t begin = (first * sizeof(float) + page - 1) / page * page;
  const uint64_t end = (first + count) * sizeof(float) / page * page;
  // Only a saving: a file system that cannot punch holes keeps the pages until the spool closes.
  if (begin < end) {
    fallocate(fd_, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, off_t(begin), off_t(end - begin));
  }
}

void SampleSpool::fail(int error) const {
  throw CliError(destination_ +
                 ": cannot keep the samples until the file is written: " + std::strerror(error));
}

}  // namespace modhost
