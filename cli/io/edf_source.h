// EDF, EDF+ and BDF, BDF+ recordings (continuous or not) opened for reading by position. The
// header and the time-keeping annotations are read when the file is opened; samples are read
// when asked for, a span of records at a time for all the channels asked for so far, and only
// the asked channel's bytes are decoded.
#pragma once

#include <memory>
#include <string>

#include "io/recording_source.h"

namespace modhost {

std::unique_ptr<RecordingSource> OpenEdf(const std::string& path);

}  // namespace modhost
