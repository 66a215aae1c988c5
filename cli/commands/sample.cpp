// modhost sample: the same computed channels as compute, made by live sampling: the recording
// is fed through the host's circular buffers in runs of new samples (selectors 14 and 15).
#include "cli_error.h"
#include "commands/computation.h"
#include "io/number_text.h"

namespace modhost {

int RunSample(const CommandArgs& args, CommandContext& context) {
  const CommandSpec usage{
      "sample", "FILE|FOLDER... [options]",
      "Computes the channels that compute makes, but by live sampling: each stretch is sampled "
      "afresh, its samples handed to the functions in runs through circular buffers. Windows "
      "during sampling always end at the newest sample, so --align does not apply.",
      ComputeOptions(
          {{"run-length", "N",
            "new samples per run, 1 to 32767 (default: lengths that vary from 1 to 700)"}}),
      kAnyNumber};
  RunLengths runs;
  auto check = [&](const Arguments& arguments, ComputeRequest&) {
    if (arguments.value("align"))
      throw CliError("--align does not apply to sampling: its windows trail");
    if (auto length = arguments.value("run-length")) {
      std::optional<long long> n = ParseInteger(*length);
      if (!n || *n < 1 || *n > 32767) {
        throw CliError("--run-length needs a whole number from 1 to 32767, not \"" + *length +
                       "\"");
      }
      runs.fixed = int32_t(*n);
    }
  };
  return RunComputation(usage, args, context, check,
                        [&](Session& session, RecordingSink& out, bool withLoaded) {
                          session.sample(runs, out, withLoaded);
                        });
}

}  // namespace modhost
