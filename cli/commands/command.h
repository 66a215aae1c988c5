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

int RunInfo(const CommandArgs& args, CommandContext& context);
int RunCompute(const CommandArgs& args, CommandContext& context);
int RunSample(const CommandArgs& args, CommandContext& context);
int RunDialog(const CommandArgs& args, CommandContext& context);
#ifdef MODHOST_NATIVE_FEATURES
int RunPlot(const CommandArgs& args, CommandContext& context);
int RunDemo(const CommandArgs& args, CommandContext& context);
#endif

}  // namespace modhost
