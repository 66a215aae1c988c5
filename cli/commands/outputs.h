// The output files of compute and sample: each written under a temporary name, and all of them
// renamed into place only once every one is complete and the run was not stopped.
#pragma once

#include <ostream>

#include "commands/compute_request.h"
#include "io/recording.h"

namespace modhost {

// Checks the name of every output and of the picture before any work is done.
void CheckOutputs(const ComputeRequest& request);

// The file of one stretch (from 0) of an output split by stretch: out.edf gives out-1.edf,
// out-2.edf, ...
std::string StretchFileName(const std::string& output, size_t stretch);

// Writes the computed channels (after the loaded ones, with --with-source) to every output of
// the request (one file per stretch with --gaps split), carrying the request's identity; draws the
// loaded and computed channels when a picture is asked for, and tells `out` what was written.
void WriteOutputs(const ComputeRequest& request, const Recording& loaded, const Recording& computed,
                  std::ostream& out);

}  // namespace modhost
