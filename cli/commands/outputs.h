// The output files of compute and sample: each written under a temporary name, and all of them
// renamed into place only once every one is complete and the run was not stopped.
#pragma once

#include <ostream>

#include "commands/compute_request.h"
#include "io/recording.h"

namespace modhost {

// The computed channels, after the loaded ones when the request asks for the sources too.
Recording OutputRecording(const ComputeRequest& request, const Recording& computed,
                          const Recording& loaded);

// Checks every output name of the request before any work is done.
void CheckOutputs(const ComputeRequest& request);

// Writes the recording to every output of the request and tells `out` what was written.
void WriteOutputs(const ComputeRequest& request, const Recording& recording, std::ostream& out);

}  // namespace modhost
