#include "commands/computation.h"

#include "commands/outputs.h"

namespace modhost {

int RunComputation(const CommandSpec& spec, const CommandArgs& args, CommandContext& context,
                   const std::function<void(const Arguments&, ComputeRequest&)>& check,
                   const std::function<Recording(Session&)>& compute) {
  Arguments arguments(spec, args);
  if (arguments.helpAsked()) {
    context.out << HelpText(spec);
    return 0;
  }
  ComputeRequest request = ParseComputeRequest(arguments);
  check(arguments, request);
  CheckOutputs(request);
  const Recording recording = ReadRecording(request.input, request.read);
  for (const std::string& note : ResolveChannels(recording, request)) {
    context.out << "note: " << note << "\n";
  }
  Session session(recording, request.plan, context.progress);
  const Recording computed = compute(session);
  context.progress.finish();
  WriteOutputs(request, session.loaded(), computed, context.out);
  return 0;
}

}  // namespace modhost
