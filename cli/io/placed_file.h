// A file written piece by piece at given positions, by this process alone or beside worker
// processes that fill other parts of it. Pieces that follow each other are gathered and
// handed to the system in large writes; every failure (cannot open, disk full, a short write,
// a file whose size is not the one expected) is a CliError naming the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace modhost {

class PlacedFile {
 public:
  // Opens (creating it when missing) the file at `path`; messages name `name`. `truncate`
  // empties it first: what an earlier file of that name held does not stay.
  PlacedFile(const std::string& path, const std::string& name, bool truncate);
  ~PlacedFile();
  PlacedFile(const PlacedFile&) = delete;
  PlacedFile& operator=(const PlacedFile&) = delete;

  // Sets aside room on the disk for the file's first `bytes` (CliError when the disk cannot
  // hold them), so that filling it is faster.
  void reserveRoom(uint64_t bytes);
  // Room for `bytes` at `offset`, to be filled and then taken by commit().
  char* reserve(uint64_t offset, size_t bytes);
  void commit(size_t bytes);
  // Writes what is gathered and closes the file; with `size`, checks first that the file holds
  // exactly that many bytes.
  void close(std::optional<uint64_t> size = std::nullopt);

 private:
  void drain();
  [[noreturn]] void fail(const char* what, int error);

  std::string name_;
  int fd_;
  std::vector<char> buffer_;
  uint64_t start_ = 0;  // where the gathered bytes go
  size_t buffered_ = 0;
};

}  // namespace modhost
