// CSV recordings: a header row of channel names, each optionally followed by its unit in
// parentheses ("EMG (mV)"); then one row per sample with one value per channel. A blank line
// ends a stretch; the next row begins another one after a gap. CSV carries no sample rate: the
// caller gives it, and every channel has it.
#pragma once

#include <string>

#include "io/recording.h"

namespace modhost {

Recording ReadCsv(const std::string& path, double rate);

// Every channel must have one rate and, in each stretch, one length (CliError otherwise).
void WriteCsv(const Recording& recording, const std::string& path);

}  // namespace modhost
