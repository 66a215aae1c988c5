// The path that compute, sample and plot share: parse the options, open each recording, run
// its session into its outputs; for many recordings, each into --output-dir, a failed one
// reported and the rest done, a summary at the end.
#pragma once

#include <functional>

#include "args/arguments.h"
#include "commands/command.h"
#include "commands/compute_request.h"
#include "engine/recording_run.h"

namespace modhost {

// Any number of recordings and folders on the command line.
constexpr size_t kAnyNumber = size_t(-1);

// `check` sees the parsed request first (and may refuse it); `compute` makes the computed
// channels of the session.
int RunComputation(const CommandSpec& usage, const CommandArgs& args, CommandContext& context,
                   const std::function<void(const Arguments&, ComputeRequest&)>& check,
                   const ComputeMode& compute);

}  // namespace modhost
