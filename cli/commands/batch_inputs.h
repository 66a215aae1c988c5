// The recordings of a batch and the outputs each writes: files as given, the recordings found
// in folders (and in their folders with --recursive), each output named by the --name patterns
// in --output-dir, in the sub-folder the recording was found in.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "commands/compute_request.h"

namespace modhost {

struct BatchInput {
  std::filesystem::path path;
  std::vector<std::string> outputs;
};

struct BatchInputs {
  std::vector<BatchInput> recordings;
  // Files found in the folders that the batch itself writes from another recording (its
  // outputs of an earlier run, when --output-dir is a folder searched): left out, so that a
  // run never takes them for recordings.
  size_t leftOut = 0;
};

// Throws CliError naming a folder that cannot be listed.
BatchInputs FindBatchInputs(const ComputeRequest& request);

}  // namespace modhost
