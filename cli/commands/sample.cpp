// modhost sample: the same computed channels as compute, made by live sampling: the recording
// is fed through the host's circular buffers in runs of new samples (selectors 14 and 15).
#include "commands/computation.h"

namespace modhost {

int RunSample(const CommandArgs& args, CommandContext& context) {
  const CommandSpec usage{
      "sample", "FILE|FOLDER... [options]",
      "Computes the channels that compute makes, but by live sampling: each stretch is sampled "
      "afresh, its samples handed to the functions in runs through circular buffers. Windows "
      "during sampling always end at the newest sample, so --align does not apply.",
      SampleOptions(), kAnyNumber};
  RunLengths runs;
  auto check = [&](const Arguments& arguments, ComputeRequest&) {
    runs = ParseSamplingOptions(arguments);
  };
  return RunComputation(usage, args, context, check,
                        [&](Session& session, RecordingSink& out, bool withLoaded) {
                          session.sample(runs, out, withLoaded);
                        });
}

}  // namespace modhost
