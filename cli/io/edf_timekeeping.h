// Where EDF+ and BDF+ records lie in time: each record's time-keeping annotation (the first
// annotation of its first annotation signal) gives its onset. Records that follow each other
// without a gap form one stretch, a gap begins the next, and a record that begins before the one
// before it ends is refused.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace modhost {

// The onset, in seconds, that a record's annotation list gives: it begins "+onset" (or
// "-onset"), ended by byte 20 (or 21 before a duration). `record` counts from 0.
double RecordOnset(const std::string& path, int64_t record, const char* bytes, size_t size);

struct EdfStretch {
  double onset = 0;  // seconds
  int64_t firstRecord = 0;
  int64_t records = 0;
};

// Gathers records, given in order with their onsets, into stretches.
class StretchGatherer {
 public:
  StretchGatherer(const std::string& path, double recordSeconds);
  void add(int64_t record, double onset);  // CliError for a record that overlaps the one before
  const std::vector<EdfStretch>& stretches() const { return stretches_; }

 private:
  const std::string& path_;
  double recordSeconds_;
  double tolerance_;
  double expected_ = 0;
  std::vector<EdfStretch> stretches_;
};

}  // namespace modhost
