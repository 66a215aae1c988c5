/*
 * Plays sampling to the module through ring buffers, one raw and one computed for each channel.
 * start() sizes the buffers, fixes the list of function channels and sends the prepare and start
 * events; each run() then writes new samples, calls the functions and appends what they computed
 * to the channel's output stream. start() must come before run(), which takes its channel count
 * from the buffers.
 */
#include "hostkit/sampler.h"

#include <utility>

#include "hostkit/error.h"

namespace hostkit {

Sampler::Sampler(Host& host, int16_t bufferLength)
    : host_(host), bufferLength_(bufferLength), newest_(static_cast<int16_t>(bufferLength - 1)) {
  if (bufferLength < 1) {
    throw HostError("a sampling buffer needs 1 to 32767 samples, not " +
                    std::to_string(bufferLength));
  }
}

void Sampler::start(double sampleInterval) {
  host_.document().setSamplingBlock(sampleInterval);
  int16_t channels = host_.document().channelCount();
  raw_.assign(channels, std::vector<float>(bufferLength_, 0.0f));
  computed_.assign(channels, std::vector<float>(bufferLength_, 0.0f));
  // The newest sample is placed at the last index, so that the first run begins at index 0.
  newest_ = static_cast<int16_t>(bufferLength_ - 1);
  functionChannels_ = host_.document().functionChannels();
  outputs_.clear();
  // Creates an empty stream for each function channel, so output() works before the first run and
  // throws for other channels.
  for (int16_t channel : functionChannels_) outputs_[channel];
  sendEvent(kSamplingPrepare);
  sendEvent(kSamplingStart);
}

void Sampler::stop() {
  sendEvent(kSamplingStop);
}

void Sampler::sendEvent(int16_t eventCode) {
  for (int16_t channel : functionChannels_) host_.samplingEvent(channel, eventCode);
}

// Takes 1 to a full buffer of samples, with the channels in document order from channel 1.
// Channels beyond those given are filled with zeros.
void Sampler::run(const std::vector<std::vector<float>>& samples) {
  if (samples.size() > raw_.size()) {
    throw HostError("a run of " + std::to_string(samples.size()) + " channels for a document of " +
                    std::to_string(raw_.size()));
  }
  size_t length = 0;
  for (const std::vector<float>& channelSamples : samples) {
    if (length != 0 && channelSamples.size() != length) {
      throw HostError("the channels of a run differ in length");
    }
    length = channelSamples.size();
  }
  if (length < 1 || length > size_t(bufferLength_)) {
    throw HostError("a run holds 1 to " + std::to_string(bufferLength_) + " samples, not " +
                    std::to_string(length));
  }

  int16_t previous = newest_;
  std::vector<int16_t> indices(length);
  for (size_t i = 0; i < length; ++i) {
    // Wraps round the ring: with a buffer of 8 and the newest sample at 6, a run of 3 goes to 7, 0
    // and 1.
    indices[i] = static_cast<int16_t>((previous + 1 + i) % bufferLength_);
  }
  for (size_t c = 0; c < raw_.size(); ++c) {
    bool shown = host_.document().shown(static_cast<int16_t>(c + 1)).has_value();
    for (size_t i = 0; i < length; ++i) {
      float value = c < samples.size() ? samples[c][i] : 0.0f;
      raw_[c][indices[i]] = value;
      // A raw channel shows its samples; a function channel's are written by the function.
      if (!shown) computed_[c][indices[i]] = value;
    }
  }
  // A run of a whole buffer turn is passed as newest == previous.
  newest_ = indices.back();

  // The functions see the buffers themselves, not copies. As they are called in turn, what one
  // writes to its computed buffer is there for those called after it.
  ComputeSamplingParams block{};
  block.previous = previous;
  block.newest = newest_;
  block.bufferLength = bufferLength_;
  for (size_t c = 0; c < raw_.size(); ++c) {
    block.rawBuffers[c] = raw_[c].data();
    block.computedBuffers[c] = computed_[c].data();
  }
  for (int16_t channel : functionChannels_) {
    block.channel = channel;
    host_.computeSampling(channel, block);
    std::vector<float>& stream = outputs_[channel];
    // Copied out at once and in time order, since later runs overwrite these places in the ring.
    for (int16_t index : indices) stream.push_back(computed_[channel - 1][index]);
  }
}

// The reference is to the live stream, which grows with each run and is dropped by the next
// start().
const std::vector<float>& Sampler::output(int16_t channel) const {
  auto found = outputs_.find(channel);
  if (found == outputs_.end()) {
    throw HostError("channel " + std::to_string(channel) + " shows no function while sampling");
  }
  return found->second;
}

std::vector<float> Sampler::takeOutput(int16_t channel) {
  auto found = outputs_.find(channel);
  if (found == outputs_.end()) {
    throw HostError("channel " + std::to_string(channel) + " shows no function while sampling");
  }
  // Leaves an empty stream in place, so that sampling goes on and the next call returns only what
  // came since.
  return std::exchange(found->second, {});
}

}  // namespace hostkit
