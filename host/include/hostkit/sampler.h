// Live sampling: block -1, the sampling events, one circular buffer of floats per channel
// (raw and computed), and runs of new samples handed to every function channel.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "hostkit/host.h"

namespace hostkit {

class Sampler {
 public:
  // bufferLength: samples in every circular buffer, 1 to 32767 (HostError otherwise).
  Sampler(Host& host, int16_t bufferLength);

  // Sets up block -1 with the sample interval and empties the buffers of the document's
  // channels, then sends the prepare event (100) and the
  // start event (101) to every function channel in channel order.
  void start(double sampleInterval);
  // Hands over a run of new samples: samples[c - 1] holds the new raw samples of channel c
  // (one length for all, 1 to bufferLength; channels left out get zeros). The samples go into
  // the buffers after the last ones, wrapping at the end; then every function channel gets
  // selector 15, in channel order, and its new outputs join its output stream.
  void run(const std::vector<std::vector<float>>& samples);
  // Sends the stop event (102) to every function channel.
  void stop();

  // Every output a function channel wrote for the runs so far, in order.
  const std::vector<float>& output(int16_t channel) const;
  // The outputs of a function channel since the last take (or the start), handed over.
  std::vector<float> takeOutput(int16_t channel);
  int16_t bufferLength() const { return bufferLength_; }
  // Index of the newest sample in the buffers (bufferLength - 1 before the first run).
  int16_t newest() const { return newest_; }

 private:
  void sendEvent(int16_t eventCode);

  Host& host_;
  int16_t bufferLength_;
  int16_t newest_;
  std::vector<std::vector<float>> raw_;       // one per document channel
  std::vector<std::vector<float>> computed_;  // one per document channel
  std::vector<int16_t> functionChannels_;
  std::map<int16_t, std::vector<float>> outputs_;
};

}  // namespace hostkit
