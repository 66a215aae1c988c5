// modhost compute: the chosen function over a recording's recorded data.
#include "commands/computation.h"

namespace modhost {

int RunCompute(const CommandArgs& args, CommandContext& context) {
  const CommandSpec usage{
      "compute", "[FILE] [options]",
      "Computes RMS or Noise of one or more source channels over the recorded data, as the host "
      "does for a channel that shows the function, and writes one computed channel per source.",
      ComputeOptions({}), 1};
  return RunComputation(
      usage, args, context, [](const Arguments&, ComputeRequest&) {},
      [](Session& session) { return session.computeRecorded(); });
}

}  // namespace modhost
