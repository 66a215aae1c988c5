// EDF and BDF recordings (EDF+ and BDF+, continuous or not), read by modhost's own reader
// (io/edf_source.h) and written by its own writer.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "io/edf_header.h"
#include "io/recording.h"
#include "io/recording_sink.h"

namespace modhost {

// The whole recording.
Recording ReadEdf(const std::string& path);

// EDF+ written as its samples come: EDF+C for one stretch, EDF+D for several. Every channel
// must have one rate and no value that is not a finite number. finish() answers notes for the
// user about what EDF could not hold exactly (labels cut to 16 characters and made unique,
// units cut to 8, a rate the record duration cannot give exactly, padding of the last record).
std::unique_ptr<RecordingSink> CreateEdfSink(const std::string& path,
                                             const std::string& destination,
                                             const RecordingLayout& layout);

}  // namespace modhost
