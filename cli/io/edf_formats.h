// EDF and BDF recordings. EDF, EDF+C, BDF and BDF+C are read through edflib; EDF+D and BDF+D,
// which edflib refuses, by our own reader, which takes each record's onset from its
// time-keeping annotation: records that follow each other without a gap form one stretch, and
// a gap begins the next.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "io/edf_header.h"
#include "io/recording.h"
#include "io/recording_sink.h"

namespace modhost {

// Either route, chosen by the header (which is checked first).
Recording ReadEdf(const std::string& path);

// The two routes.
Recording ReadContinuousEdf(const std::string& path);
Recording ReadDiscontinuousEdf(const std::string& path, const EdfHeader& header);

// EDF+ written as its samples come: EDF+C for one stretch, EDF+D for several. Every channel
// must have one rate and no value that is not a finite number. finish() answers notes for the
// user about what EDF could not hold exactly (labels cut to 16 characters and made unique,
// units cut to 8, a rate the record duration cannot give exactly, padding of the last record).
std::unique_ptr<RecordingSink> CreateEdfSink(const std::string& path,
                                             const std::string& destination,
                                             const RecordingLayout& layout);

}  // namespace modhost
