// The settings of a Python call as modhost's options: each keyword becomes one option word
// ("--window=0.05"), read by the same parser as modhost's command line, so that the defaults
// and the wording of every refusal are modhost's.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "commands/compute_request.h"

namespace rmsnoise_python {

// Option names without "--", with their values (none for a flag such as with-source).
using OptionWords = std::vector<std::pair<std::string, std::optional<std::string>>>;

struct ParsedSettings {
  modhost::ComputeRequest request;
  modhost::RunLengths runs;  // sampling only
};

// Parses the words as the options of modhost compute, or of modhost sample when sampling.
// Throws CliError with modhost's wording.
ParsedSettings ParseSettings(const OptionWords& words, bool sampling);

}  // namespace rmsnoise_python
