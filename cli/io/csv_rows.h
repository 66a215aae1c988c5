// The text of a CSV recording line by line, and the cells of a line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "io/input_file.h"
#include "io/recording.h"

namespace modhost {

// Lines in order, read in large pieces; a UTF-8 byte-order mark at the start is dropped. A line
// longer than kMaxLineBytes is refused (no CSV recording has one; a file of one endless line
// would otherwise fill memory).
class LineReader {
 public:
  static constexpr size_t kMaxLineBytes = size_t(1) << 20;

  explicit LineReader(const InputFile& file);
  // The next line without its end of line, or false at the end of the file.
  bool next(std::string& line);
  size_t lineNumber() const { return lineNumber_; }

 private:
  bool fill();

  const InputFile& file_;
  std::vector<char> piece_;
  size_t at_ = 0;
  size_t end_ = 0;
  int64_t offset_ = 0;
  size_t lineNumber_ = 0;
};

// Splits a line at commas outside double quotes ("" inside quotes is a quote) into `cells`,
// keeping at most `most` of them; answers how many the line has.
size_t SplitCells(const std::string& line, std::vector<std::string>& cells, size_t most);

bool BlankLine(const std::string& line);
std::string TrimmedCell(const std::string& text);

// A cell as an error message quotes it: at most a short prefix, control characters escaped.
std::string QuotedCell(const std::string& text);

// "EMG (mV)" gives the label "EMG" and the unit "mV"; a cell without parentheses has no unit.
RecordingChannel ChannelOf(const std::string& cell, double rate);

}  // namespace modhost
