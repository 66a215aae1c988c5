#include "io/recording.h"

#include <algorithm>

namespace modhost {

std::vector<int32_t> BlockLengths(size_t length, int32_t blockLength) {
  std::vector<int32_t> lengths;
  for (size_t first = 0; first < length; first += size_t(blockLength)) {
    lengths.push_back(int32_t(std::min(size_t(blockLength), length - first)));
  }
  return lengths;
}

}  // namespace modhost
