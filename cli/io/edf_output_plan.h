// What an EDF+ file of a recording will hold: the record length, each signal's texts and
// physical range, and notes for the user about what EDF could not hold exactly.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "io/recording.h"

namespace modhost {

struct EdfSignalPlan {
  std::string label;  // ASCII, at most 16 characters
  std::string unit;   // ASCII, at most 8 characters
  // The physical range as its 8-character texts give it; it holds every sample.
  std::string physicalMinimumText;
  std::string physicalMaximumText;
  double physicalMinimum = 0;
  double physicalMaximum = 0;

  // The 16-bit digital value of a physical one.
  int16_t digital(float value) const;
};

struct EdfOutputPlan {
  int32_t samplesPerRecord = 0;
  int64_t recordTenMicroseconds = 0;  // the record duration in units of 10 microseconds
  std::string recordSecondsText;      // the same, as the header field's text
  std::vector<EdfSignalPlan> signals;
  std::vector<std::string> notes;

  double recordSeconds() const { return double(recordTenMicroseconds) / 100000.0; }
  // Records that hold a stretch of `length` samples; the last is padded when it is short.
  int64_t recordsFor(size_t length) const;
};

// Plans the file. The record length divides every stretch's length where such a length gives a
// duration of whole 10-microsecond steps from 1 ms to 60 s, the one nearest 1 s; otherwise
// the last record of each stretch is padded with its last sample (and a note says so). Throws
// CliError when the channels differ in rate or length, when a value is not a finite number, or
// when the rate fits no record duration.
EdfOutputPlan PlanEdfOutput(const Recording& recording, const std::string& path);

// The samples of record `record` of a stretch, padded with the last sample when short.
std::vector<float> RecordSamples(const std::vector<float>& stretch, int64_t record, int32_t length);

}  // namespace modhost
