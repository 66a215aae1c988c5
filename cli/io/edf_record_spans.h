// The samples of EDF and BDF records read a span of records at a time. The document asks for
// one block of each loaded channel in turn, and those asks cover the same records: each span
// keeps, for every record in it, the bytes of all the signals asked for so far, so that one
// read serves every channel of a block. Two spans are kept (a block's records and the next
// block's, which a moving window reaches into), each of a bounded size.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "io/edf_header.h"
#include "io/input_file.h"

namespace modhost {

class EdfRecordSpans {
 public:
  // The file and header must outlive the reader.
  EdfRecordSpans(const InputFile& file, const EdfHeader& header);

  // Samples [first, first + out.size()) of signal s, counted from the start of record
  // firstRecord; the caller has checked that they lie inside the file's records.
  void read(size_t s, int64_t firstRecord, int64_t first, std::span<float> out);

  // Where signal s begins in a record, in bytes.
  int64_t start(size_t s) const { return starts_[s]; }

 private:
  struct Span {
    int64_t first = 0;  // the first record held
    int64_t count = 0;  // the records held; none at first
    uint64_t used = 0;  // when it was last read from, to choose the one to replace
    std::vector<char> bytes;
  };

  void widen(size_t s);
  Span* holding(int64_t record);
  Span& load(int64_t record, int64_t last);
  void readAlone(size_t s, int64_t firstRecord, int64_t first, std::span<float> out);

  const InputFile& file_;
  const EdfHeader& header_;
  std::vector<int64_t> starts_;
  // The bytes of each record that spans keep, [low_, high_): from the first to the end of the
  // last signal asked for, or the whole record when the rest is cheaper to read than to skip.
  int64_t low_ = 0;
  int64_t high_ = 0;
  std::array<Span, 2> spans_;
  uint64_t uses_ = 0;
  std::vector<char> alone_;  // a signal's own bytes, when a record's kept part exceeds a span
};

}  // namespace modhost
