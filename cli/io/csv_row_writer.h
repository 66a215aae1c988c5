// The rows of a CSV file formatted and written by a thread of their own, begun with the first
// piece, so that the caller goes on computing meanwhile. Pieces are written in the order
// given; a large one is formatted in parts, by that thread and a team of helpers it starts
// with it, each part its own rows, and written in order, so the bytes are those of one thread. A
// failure of the thread (a write, helpers that cannot be started, a stop asked for by the user)
// is thrown by the caller's next call.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "io/output_stream.h"
#include "io/part_team.h"

namespace modhost {

// Rows of `width` values each, row after row, after `blankLines` blank lines.
struct CsvPiece {
  size_t blankLines = 0;
  size_t width = 0;
  std::vector<float> values;
};

class CsvRowWriter {
 public:
  // The stream must outlive the writer, and takes no other writes until finish() has returned.
  explicit CsvRowWriter(OutputStream& out);
  // Stops the thread; pieces not yet written are dropped.
  ~CsvRowWriter();
  CsvRowWriter(const CsvRowWriter&) = delete;
  CsvRowWriter& operator=(const CsvRowWriter&) = delete;

  // Takes the piece to be written once the one before it is begun; `piece` is given back
  // empty, with room for the next one. Throws what the thread failed with.
  void write(CsvPiece& piece);
  // Waits until every piece is written, then ends the thread and its helpers and gives back
  // their memory: no piece follows. Throws what the thread failed with.
  void finish();

 private:
  void stop();
  void run();
  void writePiece(const CsvPiece& piece, PartTeam& team);

  OutputStream& out_;
  size_t threads_;
  std::vector<std::string> texts_;  // each formatting thread's rows of a piece
  std::mutex mutex_;
  std::condition_variable changed_;
  CsvPiece waiting_;  // handed over, not yet begun
  bool hasWaiting_ = false;
  bool busy_ = false;  // a piece is being written
  bool closing_ = false;
  std::exception_ptr failure_;
  CsvPiece working_;
  std::thread thread_;
};

}  // namespace modhost
