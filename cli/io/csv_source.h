// CSV recordings opened for reading by position. The text is read once, as it is opened: its
// values go, parsed, into a temporary binary copy (deleted from the folder at once, so that
// nothing is left behind), in blocks of rows stored channel by channel, from which a channel's
// range is read with one read per block. Memory does not grow with the file.
#pragma once

#include <memory>
#include <string>

#include "io/recording_source.h"

namespace modhost {

std::unique_ptr<RecordingSource> OpenCsv(const std::string& path, double rate);

}  // namespace modhost
