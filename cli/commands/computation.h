// The path that compute, sample and plot share: parse the options, read the recording, run the
// session, write the outputs.
#pragma once

#include <functional>

#include "args/arguments.h"
#include "commands/command.h"
#include "commands/compute_request.h"
#include "engine/session.h"

namespace modhost {

// `check` sees the parsed request first (and may refuse it); `compute` makes the computed
// channels of the session.
int RunComputation(const CommandSpec& usage, const CommandArgs& args, CommandContext& context,
                   const std::function<void(const Arguments&, ComputeRequest&)>& check,
                   const std::function<Recording(Session&)>& compute);

}  // namespace modhost
