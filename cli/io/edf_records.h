// The records of an EDF+ file written from the spools that hold its channels' samples, each
// record whole: its signals' samples encoded by their ranges, then its time-keeping
// annotation. One process writes every record; worker processes each write a run of them,
// reading every worker's spool.
#pragma once

#include <cstdint>
#include <vector>

#include "io/edf_file_plan.h"
#include "io/placed_file.h"
#include "io/recording_sink.h"
#include "io/sample_spool.h"

namespace modhost {

// Where the samples of some channels are: the spool's floats from `first` on, in chunks of
// kEdfChunkFrames frames of each channel of the range.
struct EdfSpool {
  ChannelRange range;
  SampleSpool* spool;
  uint64_t first = 0;
};

// The frame, counted over all stretches, where record `record` of the planned file begins (the
// number of frames for the record count).
int64_t EdfRecordFrame(const EdfFilePlan& plan, int64_t record);

// Writes records [first, end) of the planned file into `file`, encoded by `signals` (the
// file's, their ranges set), their samples read from `spools` (which hold every channel).
void WriteEdfRecords(const EdfFilePlan& plan, const std::vector<EdfSignalPlan>& signals,
                     const std::vector<EdfSpool>& spools, int64_t first, int64_t end,
                     PlacedFile& file);

}  // namespace modhost
