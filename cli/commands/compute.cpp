// modhost compute: the chosen function over a recording's recorded data.
#include "commands/computation.h"

namespace modhost {

int RunCompute(const CommandArgs& args, CommandContext& context) {
  const CommandSpec usage{
      "compute", "FILE|FOLDER... [options]",
      "Computes RMS or Noise of one or more source channels over the recorded data, as the host "
      "does for a channel that shows the function, and writes one computed channel per source.",
      ComputeOptions({}), kAnyNumber};
  // Compute adds no options and refuses nothing beyond what the shared parsing refuses, so its
  // check is empty; the second function passes the session, sink and withLoaded it is given
  // straight on to computeRecorded.
  return RunComputation(
      usage, args, context, [](const Arguments&, ComputeRequest&) {},
      [](Session& session, RecordingSink& out, bool withLoaded) {
        session.computeRecorded(out, withLoaded);
      });
}

}  // namespace modhost
