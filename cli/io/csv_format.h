// CSV recordings: a header row of channel names, each optionally followed by its unit in
// parentheses ("EMG (mV)"); then one row per sample with one value per channel, each the
// shortest text that reads back as the same float. A blank line ends a stretch; the next row
// begins another one after a gap. CSV carries no sample rate: the caller gives it, and every
// channel has it.
#pragma once

#include <memory>
#include <string>

#include "io/recording.h"
#include "io/recording_sink.h"

namespace modhost {

Recording ReadCsv(const std::string& path, double rate);

// Every channel must have one rate and, in each stretch, one length (CliError otherwise).
std::unique_ptr<RecordingSink> CreateCsvSink(const std::string& path,
                                             const std::string& destination,
                                             const RecordingLayout& layout);

}  // namespace modhost
