// What every command gets: its arguments, where it prints, and where its progress goes. A
// command answers its exit status and throws CliError with the one-line reason of a failure.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "engine/progress.h"

namespace modhost {

struct CommandContext {
  std::ostream& out;
  ProgressSink& progress;
};

using CommandArgs = std::vector<std::string>;

int RunCompute(const CommandArgs& args, CommandContext& context);

}  // namespace modhost
