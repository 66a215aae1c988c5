// modhost compute: the chosen function over a recording's recorded data.
#include <iostream>

#include "cli_error.h"
#include "commands/command.h"
#include "commands/compute_request.h"
#include "commands/outputs.h"
#include "engine/session.h"

namespace modhost {

namespace {

CommandSpec ComputeSpec() {
  return {"compute", "[FILE] [options]",
          "Computes RMS or Noise of one or more source channels over the recorded data, as the "
          "host does for a channel that shows the function, and writes one computed channel per "
          "source.",
          ComputeOptions({}), 1};
}

}  // namespace

int RunCompute(const CommandArgs& args, CommandContext& context) {
  const CommandSpec spec = ComputeSpec();
  Arguments arguments(spec, args);
  if (arguments.helpAsked()) {
    context.out << HelpText(spec);
    return 0;
  }
  ComputeRequest request = ParseComputeRequest(arguments);
  if (request.outputs.empty()) throw CliError("nothing to write: give --output FILE");
  CheckOutputs(request);
  const Recording recording = ReadRecording(request.input, request.read);
  ResolveChannels(recording, request);
  Session session(recording, request.plan, context.progress);
  const Recording computed = session.computeRecorded();
  context.progress.finish();
  WriteOutputs(request, OutputRecording(request, computed, session.loaded()), context.out);
  return 0;
}

}  // namespace modhost
