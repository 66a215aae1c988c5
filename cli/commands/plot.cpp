// modhost plot: a picture of the source and computed channels over time.
#include "cli_error.h"
#include "commands/computation.h"

namespace modhost {

int RunPlot(const CommandArgs& args, CommandContext& context) {
  const CommandSpec usage{
      "plot", "[FILE] --picture OUT.png|OUT.svg [options]",
      "Computes the channels as compute does and draws the source and computed channels over "
      "time: one row per channel, gaps between stretches left empty. --output writes the "
      "computed channels too.",
      ComputeOptions({}), 1};
  // The picture is what plot is for, so it is required here, while --output may be left out:
  // CheckOutputs() accepts a request with a picture alone.
  auto check = [](const Arguments&, ComputeRequest& request) {
    if (request.picture.empty()) throw CliError("plot needs --picture OUT.png or OUT.svg");
  };
  return RunComputation(usage, args, context, check,
                        [](Session& session, RecordingSink& out, bool withLoaded) {
                          // withLoaded is passed on so that the session gives the source channels
                          // ahead of the computed ones when the outputs want them.
                          session.computeRecorded(out, withLoaded);
                        });
}

}  // namespace modhost
