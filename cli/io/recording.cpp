/*
 * Works out block lengths for a stretch and joins two recordings channel by channel.
 */
#include "io/recording.h"

#include <algorithm>

namespace modhost {

// blockLength must be positive, or first never advances. 10 samples in blocks of 4 give 4, 4 and
// 2; a length of 0 gives no blocks.
std::vector<int32_t> BlockLengths(size_t length, int32_t blockLength) {
  std::vector<int32_t> lengths;
  for (size_t first = 0; first < length; first += size_t(blockLength)) {
    lengths.push_back(int32_t(std::min(size_t(blockLength), length - first)));
  }
  return lengths;
}

Recording SideBySide(const Recording& a, const Recording& b) {
  // Onsets and identity are those of a; b adds only channels and samples.
  Recording both = a;
  both.channels.insert(both.channels.end(), b.channels.begin(), b.channels.end());
  for (size_t s = 0; s < both.stretches.size() && s < b.stretches.size(); ++s) {
    const auto& more = b.stretches[s].samples;
    both.stretches[s].samples.insert(both.stretches[s].samples.end(), more.begin(), more.end());
  }
  return both;
}

}  // namespace modhost
