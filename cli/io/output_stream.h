// A file opened for writing whose every failure (cannot create, disk full, a short write, a
// file that ends up shorter than what was written) is a CliError naming the file. Writes are
// gathered in a buffer and handed to the system in large pieces.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace modhost {

class OutputStream {
 public:
  // Messages name the file `name` (the path when empty): the destination of a temporary file.
  explicit OutputStream(const std::string& path, const std::string& name = {});
  ~OutputStream();
  OutputStream(const OutputStream&) = delete;
  OutputStream& operator=(const OutputStream&) = delete;

  void write(std::string_view bytes);
  // Room for `bytes` more at the end of the buffer, to be filled and then taken by commit().
  char* reserve(size_t bytes);
  void commit(size_t bytes);
  uint64_t written() const { return written_ + buffered_; }
  // Writes what is buffered, checks that the file holds every byte written, and closes it; a
  // failure to do any of that is reported here. The buffer is given back.
  void close();

 private:
  // Room for `bytes` more in the buffer, draining or growing it.
  void makeRoom(size_t bytes);
  void drain();
  void put(const char* bytes, size_t size);
  [[noreturn]] void fail(const char* what, int error);

  std::string name_;
  int fd_;
  std::vector<char> buffer_;
  size_t buffered_ = 0;
  uint64_t written_ = 0;
};

}  // namespace modhost
