#include "commands/computation.h"

#include "commands/outputs.h"
#ifdef MODHOST_NATIVE_FEATURES
#include "plot/plot.h"
#endif

#include <chrono>
#include <cstdio>

namespace modhost {

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// Where the time of a run went: reading, computing (and how much of it inside the module's
// entries), writing; with the computed samples per second end to end.
void PrintTiming(std::ostream& out, const Recording& computed, double reading, double computing,
                 double writing, double inModule) {
  size_t samples = 0;
  for (const RecordingStretch& stretch : computed.stretches) {
    for (const std::vector<float>& channel : stretch.samples) samples += channel.size();
  }
  const double total = reading + computing + writing;
  char line[512];
  std::snprintf(line, sizeof line,
                "timing: %zu computed samples in %.3f s end to end (%.1f M samples/s): reading "
                "%.3f s, computing %.3f s (inside the module's entries %.3f s, %.0f%% of the "
                "run), writing %.3f s\n",
                samples, total, samples / total / 1e6, reading, computing, inModule,
                100.0 * inModule / total, writing);
  out << line;
}

}  // namespace

int RunComputation(const CommandSpec& usage, const CommandArgs& args, CommandContext& context,
                   const std::function<void(const Arguments&, ComputeRequest&)>& check,
                   const std::function<Recording(Session&)>& compute) {
  Arguments arguments(usage, args);
  if (arguments.helpAsked()) {
    context.out << HelpText(usage);
    return 0;
  }
  ComputeRequest request = ParseComputeRequest(arguments);
  check(arguments, request);
  CheckOutputs(request);
  const Clock::time_point begin = Clock::now();
  const Recording recording = ReadRecording(request.input, request.read);
  const Clock::time_point read = Clock::now();
  request.identity = OutputIdentity(recording.identity, request.identity);
#ifdef MODHOST_NATIVE_FEATURES
  if (!request.picture.empty()) PictureRange(recording, request.range);
#endif
  for (const std::string& note : ResolveChannels(recording, request)) {
    context.out << "note: " << note << "\n";
  }
  Session session(recording, request.plan, context.progress);
  const Recording computed = compute(session);
  context.progress.finish();
  const Clock::time_point done = Clock::now();
  WriteOutputs(request, session.loaded(), computed, context.out);
  if (arguments.flag("timing")) {
    PrintTiming(context.out, computed, Seconds(read - begin), Seconds(done - read),
                Seconds(Clock::now() - done), session.secondsInModule());
  }
  return 0;
}

}  // namespace modhost
