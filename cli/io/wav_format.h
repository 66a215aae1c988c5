// WAV recordings through libsndfile: one stretch, every channel at the file's rate. Channels
// are labelled "channel 1", "channel 2", ... and have no unit.
#pragma once

#include <string>

#include "io/recording.h"

namespace modhost {

Recording ReadWav(const std::string& path);

// 32-bit float WAV. The recording must have one stretch and one whole-number rate.
void WriteWav(const Recording& recording, const std::string& path);

}  // namespace modhost
