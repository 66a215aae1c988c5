// EDF and BDF recordings. EDF, EDF+C, BDF and BDF+C are read through edflib; EDF+D and BDF+D,
// which edflib refuses, by our own reader, which takes each record's onset from its
// time-keeping annotation: records that follow each other without a gap form one stretch, and
// a gap begins the next.
#pragma once

#include <string>
#include <vector>

#include "io/edf_header.h"
#include "io/recording.h"

namespace modhost {

// Either route, chosen by the header (which is checked first).
Recording ReadEdf(const std::string& path);

// The two routes.
Recording ReadContinuousEdf(const std::string& path);
Recording ReadDiscontinuousEdf(const std::string& path, const EdfHeader& header);

// EDF+ of the recording: through edflib (EDF+C) when it has one stretch, else our own EDF+D
// writer. Every channel must have one rate and no value that is not a finite number. Answers
// notes for the user about what EDF could not hold exactly (labels cut to 16 characters,
// units to 8, padding of the last record).
std::vector<std::string> WriteEdf(const Recording& recording, const std::string& path);

}  // namespace modhost
