/*
 * Turns an output layout into a plan of the file's records and signals, and that plan into header
 * bytes. PlanEdfFile checks the channels, plans signals and records, then walks the stretches in
 * order, giving each an onset in 100 ns steps and a first record. The start time is moved after
 * that walk, and the annotation signal is sized last because the move changes an onset.
 * EdfHeaderBytes reads the finished plan and needs the physical range texts of the signals to be
 * set by then.
 */
#include "io/edf_file_plan.h"

#include <algorithm>

#include "cli_error.h"
#include "io/edf_header.h"

namespace modhost {

namespace {

// The empty case must go first, since the loop and PlanEdfFile both use channels.front(). Rates
// are compared exactly, so even a tiny difference is refused.
void CheckOneRate(const std::vector<RecordingChannel>& channels, const std::string& destination) {
  if (channels.empty()) throw CliError(destination + ": no channels to write");
  for (const RecordingChannel& channel : channels) {
    if (channel.rate != channels.front().rate) {
      throw CliError(destination +
                     ": the channels of an EDF file written by modhost share one rate");
    }
  }
}

// EDF+C readers take the file to begin with its first record (a first onset of a second or
// more is refused), so a stretch that begins later moves the start time on by its whole
// seconds. When the moved start lies beyond the years the header holds, the file is EDF+D,
// which keeps the onset in its first record.
void MoveStartToFirstRecord(EdfFilePlan& plan, RecordingIdentity identity) {
  const int64_t first = plan.onsets.front();
  // Rounds down, also below zero, so that the onset left over is at least 0 and less than a
  // second. An onset of 25,000,000 steps gives 2 s and leaves 5,000,000; one of -5,000,000 gives
  // -1 s and leaves 5,000,000 too.
  const int64_t seconds =
      (first >= 0 ? first : first - kEdfStepsPerSecond + 1) / kEdfStepsPerSecond;
  if (seconds == 0) return;
  const auto moved = MovedStart(plan.identity.startDate, plan.identity.startTime, seconds);
  if (!moved) {
    plan.continuous = false;
    plan.notes.push_back("the stretch begins " + std::to_string(seconds) +
                         " s from the start, which an EDF+C file cannot say: the file is EDF+D");
    return;
  }
  // The identity is a copy of the layout's, so the layout keeps its own start. The header fields
  // are made anew from it, not patched one by one.
  identity.startDate = moved->first;
  identity.startTime = moved->second;
  plan.identity = EdfIdentity(identity);
  plan.onsets.front() -= seconds * kEdfStepsPerSecond;
  plan.notes.push_back("the stretch begins " + std::to_string(seconds) +
                       " s from the start: the file's start time is moved on to " + moved->second +
                       " on " + moved->first + ", where its first record begins");
}

}  // namespace

EdfFilePlan PlanEdfFile(const RecordingLayout& layout, const std::string& destination) {
  CheckOneRate(layout.channels, destination);
  EdfFilePlan plan;
  plan.identity = EdfIdentity(layout.identity);
  for (const SourceStretch& stretch : layout.stretches) {
    plan.lengths.push_back(stretch.lengths.empty() ? 0 : stretch.lengths.front());
  }
  // A layout without stretches is not continuous either, which keeps MoveStartToFirstRecord from
  // calling front() on an empty list of onsets.
  plan.continuous = plan.lengths.size() == 1;
  plan.signals = PlanEdfSignals(layout.channels, plan.notes);
  plan.records = PlanEdfRecords(layout.channels.front().rate, plan.lengths, destination);
  plan.notes.insert(plan.notes.end(), plan.records.notes.begin(), plan.records.notes.end());

  size_t longestList = 0;
  // The lowest value lets the first stretch begin anywhere, before 0 s too.
  int64_t previousEnd = INT64_MIN;
  for (size_t s = 0; s < plan.lengths.size(); ++s) {
    const double onset = layout.stretches[s].onset;
    const int64_t steps = EdfOnsetSteps(onset, destination);
    // Touching is allowed: after a stretch at 0 s with three records of 1 s, the next may begin at
    // 3 s but not at 2.9 s. This also refuses stretches that are out of order.
    if (steps < previousEnd) {
      throw CliError(destination + ": the stretch at " + std::to_string(onset) +
                     " s would overlap the one before it, whose last record is filled up");
    }
    const int64_t records = plan.records.recordsFor(plan.lengths[s]);
    previousEnd = steps + records * plan.records.recordSteps;
    plan.onsets.push_back(steps);
    // The count before this stretch is added is the index of its first record: stretches of 3 and
    // 2 records begin at records 0 and 3.
    plan.firstRecord.push_back(plan.recordCount);
    plan.recordCount += records;
    longestList = std::max(longestList, TimeKeeping(previousEnd).size());
  }
  if (plan.continuous) MoveStartToFirstRecord(plan, layout.identity);
  // Measured after the move, because the first onset may have changed.
  for (int64_t steps : plan.onsets) longestList = std::max(longestList, TimeKeeping(steps).size());
  // Two bytes of text fit in a sample, rounded up, with four samples to spare: a longest list of
  // 15 bytes gives 8 + 4 = 12.
  plan.annotationSamples = int32_t((longestList + 1) / 2 + 4);
  return plan;
}

std::string EdfHeaderBytes(const EdfFilePlan& plan) {
  EdfFixedHeader fixed{};
  // The annotation signal is counted here. Four channels make 5 signals and a header of 256 * 6 =
  // 1536 bytes, as EdfFilePlan::headerBytes() also gives.
  const size_t signals = plan.signals.size() + 1;
  SetField(fixed.version, "0");
  SetField(fixed.patient, plan.identity.patient);
  SetField(fixed.recording, plan.identity.recording);
  SetField(fixed.startDate, plan.identity.startDate);
  SetField(fixed.startTime, plan.identity.startTime);
  SetField(fixed.headerBytes, std::to_string(256 * (signals + 1)));
  SetField(fixed.reserved, plan.continuous ? "EDF+C" : "EDF+D");
  SetField(fixed.recordCount, std::to_string(plan.recordCount));
  SetField(fixed.recordSeconds, plan.records.recordSecondsText);
  SetField(fixed.signalCount, std::to_string(signals));
  std::vector<EdfSignalHeader> headers(signals);
  for (size_t s = 0; s < signals; ++s) {
    EdfSignalHeader& header = headers[s];
    // The last index lies one past plan.signals, so each use of plan.signals[s] below has to stay
    // behind this flag.
    const bool annotation = s == plan.signals.size();
    SetField(header.label, annotation ? "EDF Annotations" : plan.signals[s].label);
    SetField(header.transducer, "");
    SetField(header.physicalDimension, annotation ? "" : plan.signals[s].unit);
    SetField(header.physicalMinimum, annotation ? "-1" : plan.signals[s].physicalMinimumText);
    SetField(header.physicalMaximum, annotation ? "1" : plan.signals[s].physicalMaximumText);
    SetField(header.digitalMinimum, "-32768");
    SetField(header.digitalMaximum, "32767");
    SetField(header.prefiltering, "");
    SetField(header.samplesPerRecord,
             std::to_string(annotation ? plan.annotationSamples : plan.records.samplesPerRecord));
    SetField(header.reserved, "");
  }
  return std::string(reinterpret_cast<const char*>(&fixed), sizeof fixed) +
         PackSignalHeaders(headers);
}

}  // namespace modhost
