// The whole of an EDF+ file that modhost writes, planned from the output's layout before any
// sample is known: its signals, records and their places in the file, the time-keeping
// annotation of every record, and the header once the signals' ranges are set.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "io/edf_output_plan.h"
#include "io/recording_source.h"

namespace modhost {

struct EdfFilePlan {
  std::vector<EdfSignalPlan> signals;  // one per channel; the annotation signal comes after
  EdfRecordPlan records;
  EdfIdentityFields identity;
  bool continuous = false;           // EDF+C, else EDF+D
  std::vector<int64_t> lengths;      // samples per channel of each stretch
  std::vector<int64_t> onsets;       // each stretch's, in steps of 100 ns
  std::vector<int64_t> firstRecord;  // each stretch's first record in the file
  int64_t recordCount = 0;
  int32_t annotationSamples = 0;
  std::vector<std::string> notes;

  uint64_t headerBytes() const { return 256 * (signals.size() + 2); }
  uint64_t recordBytes() const {
    return (uint64_t(records.samplesPerRecord) * signals.size() + uint64_t(annotationSamples)) * 2;
  }
  uint64_t fileBytes() const { return headerBytes() + uint64_t(recordCount) * recordBytes(); }
};

// Plans the file of `layout`. CliError naming the destination for channels of more than one
// rate or none, a rate no record fits, or stretches whose records would overlap.
EdfFilePlan PlanEdfFile(const RecordingLayout& layout, const std::string& destination);

// The header of the planned file, its signals' ranges set.
std::string EdfHeaderBytes(const EdfFilePlan& plan);

}  // namespace modhost
