// Samples kept on disk until the file they belong to can be written (an EDF header needs every
// sample's range first): floats appended in order and read back by position, in a file beside
// the output that is removed from its folder as soon as it is made, so that nothing is left
// behind however the program ends.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace modhost {

class SampleSpool {
 public:
  // A spool in the folder of `beside`; messages name `destination`.
  SampleSpool(const std::string& beside, const std::string& destination);
  ~SampleSpool();
  SampleSpool(const SampleSpool&) = delete;
  SampleSpool& operator=(const SampleSpool&) = delete;

  // The spools of this process that are open, each with a file.
  static size_t openSpools();

  // Worker processes share one spool, each appending to its own part of the file: this
  // process's copy of the spool appends from float `first` on. Called before any append.
  void appendFrom(uint64_t first) { written_ = first; }
  // Sets aside room on the disk for the spool's first `count` floats (CliError when the disk
  // cannot hold them), so that filling it is faster.
  void reserveRoom(uint64_t count);
  // Room for `count` more floats, to be filled and then taken by commit().
  float* reserve(size_t count);
  void commit(size_t count);
  // Hands what is gathered to the file, where the copies of this spool in other processes
  // (made by fork before anything was appended) read it.
  void flush();
  // Floats [first, first + out.size()) of the file.
  void read(uint64_t first, std::span<float> out);
  // Gives back the room of floats [first, first + count), which nobody reads again, so that
  // closing the spool has less to free: the whole pages among them, where the file system can.
  void release(uint64_t first, uint64_t count);

 private:
  void drain();
  [[noreturn]] void fail(int error) const;

  std::string destination_;
  int fd_ = -1;
  std::vector<float> buffer_;
  size_t buffered_ = 0;
  uint64_t written_ = 0;  // where the gathered floats go
};

}  // namespace modhost
