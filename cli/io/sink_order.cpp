/*
 * Follows the stretches with a cursor, current_ and filled_, and turns a departure from the layout
 * into a CliError. The constructor settles one length and one start per stretch, take() only moves
 * the cursor forward, and checkComplete() belongs after the last take(). Samples are counted here,
 * not stored.
 */
#include "io/sink_order.h"

#include <utility>

#include "cli_error.h"

namespace modhost {

SinkOrder::SinkOrder(const RecordingLayout& layout, std::string destination)
    : destination_(std::move(destination)), channels_(layout.channels.size()) {
  int64_t start = 0;
  for (const SourceStretch& stretch : layout.stretches) {
    if (stretch.lengths.size() != channels_) {
      throw CliError(destination_ + ": a stretch of the output has no length for every channel");
    }
    const int64_t length = stretch.lengths.empty() ? 0 : stretch.lengths.front();
    for (int64_t other : stretch.lengths) {
      if (other != length) throw CliError(destination_ + ": the channels differ in length");
    }
    lengths_.push_back(length);
    // Lengths 100, 0 and 50 give starts 0, 100 and 100.
    starts_.push_back(start);
    start += length;
  }
}

void SinkOrder::take(size_t stretch, std::span<const std::span<const float>> channels) {
  if (channels.size() != channels_ || stretch >= lengths_.size()) {
    throw CliError(destination_ + ": samples for a stretch or channel the output does not have");
  }
  const int64_t count = channels.empty() ? 0 : int64_t(channels.front().size());
  for (std::span<const float> channel : channels) {
    if (int64_t(channel.size()) != count) {
      throw CliError(destination_ + ": the channels' samples come in different counts");
    }
  }
  if (stretch < current_) {
    throw CliError(destination_ + ": samples for stretch " + std::to_string(stretch + 1) +
                   " came after stretch " + std::to_string(current_ + 1) + " had begun");
  }
  // Each stretch stepped over must be full. With lengths 100, 0 and 50, index 2 may follow index 0
  // once 100 samples are taken, since the empty stretch is full at 0.
  for (; current_ < stretch; ++current_, filled_ = 0) {
    if (filled_ != lengths_[current_]) {
      throw CliError(destination_ + ": stretch " + std::to_string(stretch + 1) +
                     " began before stretch " + std::to_string(current_ + 1) + " was full");
    }
  }
  // Tested before adding, so a refused piece is not counted.
  if (filled_ + count > lengths_[stretch]) {
    throw CliError(destination_ + ": more samples than stretch " + std::to_string(stretch + 1) +
                   " holds");
  }
  filled_ += count;
}

void SinkOrder::checkComplete() const {
  for (size_t s = current_; s < lengths_.size(); ++s) {
    // Stretches after the current one have taken nothing, so they pass only when their length is
    // 0.
    if ((s == current_ ? filled_ : 0) != lengths_[s]) {
      throw CliError(destination_ + ": stretch " + std::to_string(s + 1) +
                     " was not filled before the output was finished");
    }
  }
}

}  // namespace modhost
