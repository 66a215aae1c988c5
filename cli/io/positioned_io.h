// Whole reads and writes at a position of a file, carried on across interruptions and short
// counts, for every file modhost reads or writes by position.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

namespace modhost {

// Writes every byte; false on a failure, with errno the cause, or 0 where the system wrote
// nothing (a full disk).
bool WriteAllAt(int fd, const char* bytes, size_t size, int64_t offset);

// Sets aside room on the disk for the file's first `bytes`, its size unchanged, so that the
// writes that fill it need not find room piece by piece (which makes several processes writing
// one file wait for each other far longer). False only when the disk cannot hold them, with
// errno ENOSPC; a file system that cannot set room aside is left as it is.
bool ReserveRoomFor(int fd, uint64_t bytes);

// Reads until `size` bytes or the file's end: the bytes read, or -1 with errno set.
ssize_t ReadAllAt(int fd, char* bytes, size_t size, int64_t offset);

}  // namespace modhost
