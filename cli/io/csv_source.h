// CSV recordings opened for reading by position. The text is read once, as it is opened: its
// values go, parsed, into a binary copy in blocks of rows stored channel by channel, from which
// a channel's range is read with one read per block. The copy is held in memory up to 16 MiB and
// beyond that is a temporary file (deleted from its folder at once, so that nothing is left
// behind), so memory does not grow with the file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "io/recording_source.h"

namespace modhost {

// heldBytes: how much of the copy may stay in memory before it goes to a temporary file.
constexpr int64_t kCsvHeldBytes = int64_t(16) << 20;
std::unique_ptr<RecordingSource> OpenCsv(const std::string& path, double rate,
                                         int64_t heldBytes = kCsvHeldBytes);

}  // namespace modhost
