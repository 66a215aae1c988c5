// The samples of some of the channels of an EDF+ file, kept in a spool until the file can be
// written (its header's ranges need every sample), with each channel's lowest and highest
// sample. One process writing the whole file keeps all its channels in one spool; worker
// processes each keep the channels they make in a spool of their own.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "io/recording_sink.h"
#include "io/sample_spool.h"
#include "io/sink_order.h"

namespace modhost {

// The spool's chunks hold this many frames of every channel of its range, channel after
// channel.
constexpr size_t kEdfChunkFrames = 16384;

class EdfColumns {
 public:
  // The channels `range` of `layout`, kept in `spool` (which must outlive this).
  EdfColumns(const RecordingLayout& layout, ChannelRange range, SampleSpool& spool,
             const std::string& destination);

  // The next samples of the range's channels, as RecordingSink::append takes them. CliError
  // for samples out of order and for a value EDF cannot store.
  void append(size_t stretch, std::span<const std::span<const float>> channels);
  // Once every sample is appended: CliError unless every stretch is full; the last chunk then
  // goes into the spool and the spool hands everything to its file.
  void complete();
  // The lowest and highest sample of each channel of the range so far.
  const std::vector<float>& lows() const { return low_; }
  const std::vector<float>& highs() const { return high_; }

 private:
  void stage();

  std::string destination_;
  std::vector<std::string> labels_;  // of the range's channels, for messages
  SinkOrder order_;
  SampleSpool& spool_;
  std::vector<float> low_;
  std::vector<float> high_;
  std::vector<float> staging_;  // the chunk being filled, channel after channel
  size_t staged_ = 0;           // its frames so far
};

}  // namespace modhost
