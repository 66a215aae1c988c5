// WAV recordings opened for reading by position through libsndfile, which seeks to the frame
// asked for (and decodes compressed WAV from there).
#pragma once

#include <memory>
#include <string>

#include "io/recording_source.h"

namespace modhost {

std::unique_ptr<RecordingSource> OpenWav(const std::string& path);

}  // namespace modhost
