// WAV recordings through libsndfile: one stretch, every channel at the file's rate. Channels
// are labelled "channel 1", "channel 2", ... and have no unit.
#pragma once

#include <memory>
#include <string>

#include "io/recording.h"
#include "io/recording_sink.h"

namespace modhost {

Recording ReadWav(const std::string& path);

// 32-bit float WAV. The output must have one stretch and one whole-number rate.
std::unique_ptr<RecordingSink> CreateWavSink(const std::string& path,
                                             const std::string& destination,
                                             const RecordingLayout& layout);

}  // namespace modhost
