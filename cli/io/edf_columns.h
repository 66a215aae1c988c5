// The samples of some of the channels of an EDF+ file, kept until the file can be written (its
// header's ranges need every sample) and then written as their slices of every record. One
// process writing the whole file holds all its channels; worker processes each hold the
// channels they make and write their slices into the one file side by side.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "io/edf_file_plan.h"
#include "io/placed_file.h"
#include "io/recording_sink.h"
#include "io/sample_spool.h"
#include "io/sink_order.h"

namespace modhost {

class EdfColumns {
 public:
  // The channels `range` of the file planned from `layout`; the samples wait in a spool beside
  // `path`. With `annotations` (the range then ends with the last channel), each record's
  // time-keeping annotation is written after the range's slice of it.
  EdfColumns(const EdfFilePlan& plan, const RecordingLayout& layout, ChannelRange range,
             const std::string& path, const std::string& destination, bool annotations);

  // The next samples of the range's channels, as RecordingSink::append takes them. CliError
  // for samples out of order and for a value EDF cannot store.
  void append(size_t stretch, std::span<const std::span<const float>> channels);
  // CliError unless every stretch is full.
  void checkComplete() const { order_.checkComplete(); }
  // The lowest and highest sample of each channel of the range so far.
  const std::vector<float>& lows() const { return low_; }
  const std::vector<float>& highs() const { return high_; }
  // Writes the range's slice of every record into `file`, encoded by `signals` (the file's,
  // their ranges set).
  void write(const std::vector<EdfSignalPlan>& signals, PlacedFile& file);

 private:
  void stage();
  void readColumn(size_t c, int64_t first, int64_t end);
  void writeRecord(const std::vector<EdfSignalPlan>& signals, PlacedFile& file, size_t s,
                   int64_t begin, int64_t end, int64_t r);

  const EdfFilePlan& plan_;
  ChannelRange range_;
  std::string destination_;
  bool annotations_;
  std::vector<std::string> labels_;  // of the range's channels, for messages
  SinkOrder order_;
  std::vector<float> low_;
  std::vector<float> high_;
  std::vector<float> staging_;               // the chunk being filled, channel after channel
  size_t staged_ = 0;                        // its frames so far
  std::vector<std::vector<float>> columns_;  // each channel's frames read back for records
  std::vector<float> samples_;               // a padded record's samples of one signal
  SampleSpool spool_;
};

}  // namespace modhost
