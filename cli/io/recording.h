// A recording as modhost reads and writes it: channels with labels, units and sample rates, and
// stretches of contiguous samples, each with its onset. A channel holds rate x duration samples
// in each stretch, so channels of different rates hold different counts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace modhost {

struct RecordingChannel {
  std::string label;  // UTF-8
  std::string unit;   // UTF-8, plain text
  double rate = 0;    // samples per second
};

struct RecordingStretch {
  double onset = 0;                         // seconds from the start of the recording
  std::vector<std::vector<float>> samples;  // samples[c]: the samples of channel c
};

// Who and when a recording was made, as far as its file says (EDF and BDF do; CSV and WAV
// do not).
struct RecordingIdentity {
  std::string patient;    // local patient identification, as written
  std::string recording;  // local recording identification, as written
  std::string startDate;  // dd.mm.yy; empty when unknown
  std::string startTime;  // hh.mm.ss; empty when unknown
};

struct Recording {
  std::vector<RecordingChannel> channels;
  std::vector<RecordingStretch> stretches;
  RecordingIdentity identity;
};

// Lengths of the blocks that cut a stretch of `length` samples into blocks of at most
// blockLength samples; the last one may be shorter.
std::vector<int32_t> BlockLengths(size_t length, int32_t blockLength);

// The channels of b after those of a, for recordings of the same stretches.
Recording SideBySide(const Recording& a, const Recording& b);

}  // namespace modhost
