// What an EDF+ file of a recording will hold: the record length and its duration, each
// signal's texts and physical range, the identification fields and the time-keeping
// annotations, and notes for the user about what EDF could not hold exactly.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "io/recording.h"

namespace modhost {

// Onsets and durations are kept in whole steps of 100 ns, the finest that EDF+ readers keep.
constexpr int64_t kEdfStepsPerSecond = 10000000;

struct EdfSignalPlan {
  std::string label;  // ASCII, at most 16 characters, unique within the file
  std::string unit;   // ASCII, at most 8 characters
  // The physical range as its 8-character texts give it; it holds every sample.
  std::string physicalMinimumText;
  std::string physicalMaximumText;
  double physicalMinimum = 0;
  double physicalMaximum = 0;

  // Sets the range to hold the samples from `low` to `high`.
  void setRange(float low, float high);
  // The 16-bit digital value of a physical one: the step of the range nearest it, halves
  // rounded up (as std::round rounds what is never negative); beyond the range, its end.
  int16_t digital(float value) const {
    const double fraction = (double(value) - physicalMinimum) / (physicalMaximum - physicalMinimum);
    const double scaled = std::clamp(fraction * 65535.0, 0.0, 65535.0);
    const double whole = double(int32_t(scaled));
    return int16_t(whole + double(scaled - whole >= 0.5) - 32768.0);
  }
  // The digital values of `values`, little-endian at `to`: as digital() gives them, two at a
  // time.
  void encode(std::span<const float> values, char* to) const;
};

struct EdfRecordPlan {
  int32_t samplesPerRecord = 0;
  std::string recordSecondsText;  // at most 8 characters
  int64_t recordSteps = 0;        // the same duration, exactly, in steps of 100 ns
  std::vector<std::string> notes;

  // Records that hold a stretch of `length` samples; the last is padded when it is short.
  int64_t recordsFor(int64_t length) const;
};

// Plans the records of channels at `rate` in stretches of the lengths given. The record
// duration is written exactly in the header's 8 characters: n samples whose duration n / rate
// is such a decimal, from 1 ms to 60 s. Among them the one nearest 1 s that divides every
// stretch, else the shortest from 1 s on with the last record of each stretch padded with its
// last sample; when no such n exists, records of about 1 s whose duration is rounded (a note
// then gives the rate the file states). CliError when the rate fits no record.
EdfRecordPlan PlanEdfRecords(double rate, const std::vector<int64_t>& stretchLengths,
                             const std::string& destination);

// The labels and units of the channels, cut to what EDF holds and made unique within the file;
// a note for each one changed.
std::vector<EdfSignalPlan> PlanEdfSignals(const std::vector<RecordingChannel>& channels,
                                          std::vector<std::string>& notes);

// The identification fields of the header, from what the recording says of itself: the
// patient and recording identification in EDF+ form (free text becomes the patient's name
// subfield, or the recording's last one),
// the start date and time (01.01.85 00.00.00 when unknown).
struct EdfIdentityFields {
  std::string patient;    // at most 80 characters
  std::string recording;  // at most 80 characters
  std::string startDate;  // dd.mm.yy
  std::string startTime;  // hh.mm.ss
};
EdfIdentityFields EdfIdentity(const RecordingIdentity& identity);

// The start date and time (dd.mm.yy, hh.mm.ss) moved on by whole seconds, when the result lies
// in the years EDF's header holds (1985 to 2084); none otherwise.
std::optional<std::pair<std::string, std::string>> MovedStart(const std::string& date,
                                                              const std::string& time,
                                                              int64_t seconds);

// An onset in steps of 100 ns, rounded to the nearest step; CliError naming the destination
// for an onset that is not finite or lies beyond what such steps count (about 9 x 10^11 s).
int64_t EdfOnsetSteps(double onset, const std::string& destination);
// The time-keeping annotation of a record beginning `steps` after the start, as its TAL.
std::string TimeKeeping(int64_t steps);

}  // namespace modhost
