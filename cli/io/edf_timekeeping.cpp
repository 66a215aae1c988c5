/*
 * Turns the text at the start of an EDF+ or BDF+ record into a time, and folds records into
 * stretches without gaps. Records must be added in file order, since each onset is judged against
 * the expected end of the record before. A record that cannot be placed ends in a CliError naming
 * it, counted from 1.
 */
#include "io/edf_timekeeping.h"

#include <algorithm>
#include <optional>

#include "cli_error.h"
#include "io/number_text.h"
#include "io/quoted_text.h"
#include "io/recording_source.h"

namespace modhost {

double RecordOnset(const std::string& path, int64_t record, const char* bytes, size_t size) {
  const std::string where = path + ": record " + std::to_string(record + 1) + ": ";
  const std::string list(bytes, size);
  if (list.empty() || (list[0] != '+' && list[0] != '-')) {
    throw CliError(where + "the time-keeping annotation is missing (no onset at its start)");
  }
  const size_t end = list.find_first_of("\x14\x15");
  if (end == std::string::npos) throw CliError(where + "the time-keeping annotation is not ended");
  const std::string text = list.substr(0, end);
  std::optional<double> onset = ParseDouble(text);
  if (!onset) throw CliError(where + "the onset " + QuotedText(text) + " is not a number");
  return *onset;
}

StretchGatherer::StretchGatherer(const std::string& path, double recordSeconds)
    : path_(path),
      recordSeconds_(recordSeconds),
      // Onsets are written to a tenth of a microsecond or so; closer than this they are the same.
      tolerance_(1e-6 * std::max(1.0, recordSeconds)) {}

// With 1 s records at 0, 1 and 3 s, the first two share a stretch; the third is past the expected
// 2 s and opens another. The first record may have any onset.
void StretchGatherer::add(int64_t record, double onset) {
  if (!stretches_.empty() && onset < expected_ - tolerance_) {
    throw CliError(path_ + ": record " + std::to_string(record + 1) + " begins at " +
                   std::to_string(onset) + " s, before the record before it ends (" +
                   std::to_string(expected_) + " s)");
  }
  if (stretches_.empty() || onset > expected_ + tolerance_) {
    if (stretches_.size() == kMaxStretches) {
      throw CliError(path_ + ": record " + std::to_string(record + 1) + " begins stretch " +
                     std::to_string(kMaxStretches + 1) + "; a recording of more than " +
                     std::to_string(kMaxStretches) + " stretches cannot be computed");
    }
    stretches_.push_back({onset, record, 0});
  }
  ++stretches_.back().records;
  // Counted from this record's own onset, so rounding within the tolerance does not add up over a
  // long stretch.
  expected_ = onset + recordSeconds_;
}

}  // namespace modhost
