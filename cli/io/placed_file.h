// A file written piece by piece at given positions, by this process alone or beside worker
// processes that fill other parts of it. Written through a buffer, pieces that follow each
// other are gathered and handed to the system in large writes; a file whose room is reserved
// can instead be written through a mapping of it a window at a time, which lets several
// processes fill one file at once without waiting for each other's writes. Every failure
// (cannot open, disk full, a short write, a file whose size is not the one expected) is a
// CliError naming the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace modhost {

// The size of a file whose room is reserved, to be written through a mapping of it.
struct ThroughMapping {
  uint64_t size;
};

class PlacedFile {
 public:
  // Opens (creating it when missing) the file at `path` to be written through a buffer;
  // messages name `name`. `truncate` empties it first: what an earlier file of that name held
  // does not stay.
  PlacedFile(const std::string& path, const std::string& name, bool truncate);
  // Opens the file at `path`, which holds `mapping.size` bytes with their room on disk reserved
  // (reserveRoom), to be written through a mapping of it.
  PlacedFile(const std::string& path, const std::string& name, ThroughMapping mapping);
  ~PlacedFile();
  PlacedFile(const PlacedFile&) = delete;
  PlacedFile& operator=(const PlacedFile&) = delete;

  // Makes the file `size` bytes long with their room on disk reserved, so that writing through
  // a mapping cannot run out of room.
  void reserveRoom(uint64_t size);
  // Room for `bytes` at `offset`, to be filled and then taken by commit().
  char* reserve(uint64_t offset, size_t bytes);
  void commit(size_t bytes);
  // Writes what is gathered and closes the file; with `size`, checks first that the file holds
  // exactly that many bytes.
  void close(std::optional<uint64_t> size = std::nullopt);

 private:
  void drain();
  void unmap();
  [[noreturn]] void fail(const char* what, int error);

  std::string name_;
  int fd_;
  std::vector<char> buffer_;
  uint64_t start_ = 0;  // where the gathered bytes go
  size_t buffered_ = 0;
  // Written through a mapping: the file's size, and the window mapped now.
  std::optional<uint64_t> mappedSize_;
  char* window_ = nullptr;
  uint64_t windowStart_ = 0;
  size_t windowBytes_ = 0;
};

}  // namespace modhost
