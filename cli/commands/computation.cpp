/*
 * Parses the options, then either runs one recording into its outputs or a batch of them, and
 * answers the exit status. RunOne does the work for one recording: open, resolve the channels,
 * build a RecordingRun, stream it into an OutputSet, finish, report. RunBatch calls it through a
 * wrapper that turns failures into table rows, either in turn in this process or in worker
 * processes whose results travel back as strings. Before that it drops recordings whose outputs
 * are already newer and whole, unless forced. A stop by the user travels as Aborted and is never
 * counted as a failed recording.
 */
#include "commands/computation.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <optional>
#include <sstream>
#include <system_error>

#include "cli_error.h"
#include "commands/batch_inputs.h"
#include "commands/outputs.h"
#include "engine/workers.h"
#include "io/finished_output.h"
#include "io/output_paths.h"
#include "io/recording_source.h"
#ifdef MODHOST_NATIVE_FEATURES
#include "plot/plot.h"
#endif

namespace modhost {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The steady clock never runs backwards, so a change of the system time during a run cannot
// distort the spans.
double Seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// Sums every length of every stretch, so lengths {1000, 1000} and {500, 500} give 3000. RunOne
// counts differently for the summary table.
int64_t SamplesOf(const RecordingLayout& layout) {
  int64_t samples = 0;
  for (const SourceStretch& stretch : layout.stretches) {
    for (int64_t length : stretch.lengths) samples += length;
  }
  return samples;
}

// Where the time of a run went: opening the recording, computing with reading and writing
// as the blocks go (and how much of it inside the module's entries), finishing the outputs;
// with the computed samples per second end to end.
void PrintTiming(std::ostream& out, const RecordingLayout& computed, double opening,
                 double computing, double finishing, double inModule) {
  const int64_t samples = SamplesOf(computed);
  // inModule is a part of computing and so is not added. 3,000,000 samples with 0.5 s opening, 1 s
  // computing and 0.5 s finishing make 2 s and 1.5 M samples/s.
  const double total = opening + computing + finishing;
  char line[512];
  std::snprintf(line, sizeof line,
                "timing: %lld computed samples in %.3f s end to end (%.1f M samples/s): opening "
                "%.3f s, reading, computing and writing %.3f s (inside the module's entries "
                "%.3f s, %.0f%% of the run), finishing the outputs %.3f s\n",
                static_cast<long long>(samples), total, double(samples) / total / 1e6, opening,
                computing, inModule, 100.0 * inModule / total, finishing);
  out << line;
}

// Shows nothing.
class NoProgress : public ProgressSink {
 public:
  void advance(const std::string&, size_t, size_t) override {}
  void busy(hostkit::BusyEvent, int32_t) override {}
  void finish() override {}
};

// A row of the batch summary. The text in result also steers the code: "ok" marks a computed
// recording for PrintSummary and for the count of kept ones after a stop, and an empty text means
// not finished yet. Only failed decides the exit status.
struct FileResult {
  std::string file;
  size_t channels = 0;
  int64_t samples = 0;
  double seconds = 0;
  std::string result;
  bool failed = false;
};

// One recording into the request's outputs (request.input, request.outputs).
FileResult RunOne(const ComputeRequest& given, const ComputeMode& mode, bool timing,
                  std::ostream& out, ProgressSink& progress) {
  // A copy, because the identity and the resolved channels of this recording are filled in below;
  // in a batch the caller's request stays as given.
  ComputeRequest request = given;
  const Clock::time_point begin = Clock::now();
  progress.advance("opening " + request.input, 0, 1);
  std::unique_ptr<RecordingSource> source = OpenRecording(request.input, request.read);
  for (const std::string& note : source->notes()) out << "note: " << note << "\n";
  request.identity = OutputIdentity(source->layout().identity, request.identity);
#ifdef MODHOST_NATIVE_FEATURES
  if (!request.picture.empty()) PictureRange(source->layout(), request.range);
#endif
  // Has to come before the run is built, since it fills the plan's sources from this recording's
  // own channels. The same label can be a different channel number in the next recording of a
  // batch.
  for (const std::string& note : ResolveChannels(source->layout().channels, request)) {
    out << "note: " << note << "\n";
  }
  // Holds request by reference, so request must outlive the run; it is declared before it and
  // therefore destroyed after it.
  const SourceOpener reopen = [&request] { return OpenRecording(request.input, request.read); };
  // Takes over the source: from here on the layout is asked of run, as source is empty.
  RecordingRun run(std::move(source), reopen, request.plan, request.jobs, progress);
  const Clock::time_point opened = Clock::now();
  // Built after the run because the outputs need its layout and loaded count. The opening time has
  // already been taken, so making the outputs counts as computing in the timing line.
  OutputSet outputs(request, run.outputLayout(true), run.loadedCount());
  run.run(mode, outputs, outputs.wantsLoaded());
  const Clock::time_point computed = Clock::now();
  progress.advance("writing the outputs of " + request.input, 0, 1);
  outputs.finish();
  // Ends the progress display before the report and the timing line are printed.
  progress.finish();
  outputs.report(out);
  if (timing) {
    PrintTiming(out, run.outputLayout(false), Seconds(opened - begin), Seconds(computed - opened),
                Seconds(Clock::now() - computed), run.secondsInModule());
  }
  FileResult result;
  result.file = request.input;
  result.channels = run.outputLayout(false).channels.size();
  for (const SourceStretch& stretch : run.outputLayout(false).stretches) {
    // Takes only the first length of each stretch, so the table shows samples along the recording
    // and not the sum over channels: {1000, 1000} and {500, 500} give 1500. A stretch without
    // lengths adds nothing.
    result.samples += stretch.lengths.empty() ? 0 : stretch.lengths[0];
  }
  result.seconds = Seconds(Clock::now() - begin);
  result.result = "ok";
  return result;
}

// A worker's result and what it printed, for the process that gathers them.
std::string EncodeResult(const FileResult& result, const std::string& printed) {
  std::ostringstream out;
  // 17 significant digits bring a double back unchanged from its text.
  out.precision(17);
  // The header line carries the byte sizes of the two texts that follow, so file names with spaces
  // or line breaks survive. For a.edf with 2 channels, 1500 samples and 0.25 s it is "2 1500 0.25
  // 0 5 2", then "a.edfok", then whatever was printed. DecodeResult reads the fields in this same
  // order, so both must change together.
  out << result.channels << " " << result.samples << " " << result.seconds << " "
      << int(result.failed) << " " << result.file.size() << " " << result.result.size() << "\n"
      << result.file << result.result << printed;
  return out.str();
}

FileResult DecodeResult(const std::string& encoded, std::string& printed) {
  std::istringstream in(encoded);
  FileResult result;
  int failed = 0;
  size_t fileSize = 0, resultSize = 0;
  in >> result.channels >> result.samples >> result.seconds >> failed >> fileSize >> resultSize;
  // Skips the line break that ends the header; extraction with >> leaves it in place, and it would
  // otherwise become the first byte of the file name.
  in.get();
  result.failed = failed != 0;
  result.file.resize(fileSize);
  in.read(result.file.data(), std::streamsize(fileSize));
  result.result.resize(resultSize);
  in.read(result.result.data(), std::streamsize(resultSize));
  printed.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (!in && !in.eof()) throw CliError("a worker's answer was cut short");
  return result;
}

// Whether the file exists and was written after `made`.
bool NewerThan(const std::string& file, fs::file_time_type made) {
  std::error_code failed;
  const fs::file_time_type written = fs::last_write_time(file, failed);
  // Equal times do not count as newer, so an output with the same time stamp as its recording is
  // computed again. A missing file gives an error code and also answers false.
  return !failed && written > made;
}

// The files that the outputs of one recording are: the outputs themselves, or with --gaps split
// one per stretch that the run writes, counted by opening the recording as the run does (only
// once each output's first file is newer than `made`); none when they cannot all be newer or
// the recording cannot be opened (the run then says why).
std::optional<std::vector<std::string>> WrittenFiles(const ComputeRequest& given,
                                                     fs::file_time_type made) {
  if (!given.splitGaps) return given.outputs;
  for (const std::string& output : given.outputs) {
    // A cheap test before the costly one: the recording is opened only if the first stretch's file
    // of each output is there and newer.
    if (!NewerThan(StretchFileName(output, 0), made)) return std::nullopt;
  }
  size_t stretches = 0;
  try {
    ComputeRequest request = given;
    std::unique_ptr<RecordingSource> source = OpenRecording(request.input, request.read);
    ResolveChannels(source->layout().channels, request);
    const SourceOpener reopen = [&request] { return OpenRecording(request.input, request.read); };
    NoProgress quiet;
    // Built only to learn the layout and never run, hence one job and no progress. The channels
    // are resolved first, as in RunOne, so that the stretches counted are those the real run would
    // write.
    const RecordingRun run(std::move(source), reopen, request.plan, 1, quiet);
    stretches = run.outputLayout(true).stretches.size();
  } catch (const std::exception&) {
    return std::nullopt;
  }
  std::vector<std::string> files;
  for (const std::string& output : given.outputs) {
    // Two outputs over three stretches give six files, numbered from 0 for each output.
    for (size_t s = 0; s < stretches; ++s) files.push_back(StretchFileName(output, s));
  }
  return files;
}

// Whether every file the outputs are exists, is newer than the input and is whole; a note for
// the user names a file that is newer but not whole, which is computed again.
bool UpToDate(const ComputeRequest& one, std::ostream& out) {
  std::error_code failed;
  const fs::file_time_type made = fs::last_write_time(one.input, failed);
  // An input whose time cannot be read is not skipped, so that the run itself reports the failure.
  if (failed) return false;
  const std::optional<std::vector<std::string>> files = WrittenFiles(one, made);
  if (!files) return false;
  // Times are compared for all files before any is checked for being whole. The note below
  // therefore appears only when every file is newer, and not for outputs that are out of date
  // anyway.
  for (const std::string& file : *files) {
    if (!NewerThan(file, made)) return false;
  }
  for (const std::string& file : *files) {
    if (const std::optional<std::string> why = WhyNotWhole(file)) {
      out << "note: " << file << " is not whole (" << *why << "): it is computed again\n";
      return false;
    }
  }
  return true;
}

void PrintSummary(std::ostream& out, const std::vector<FileResult>& results) {
  // The width of the heading "file". The width is at least that of every cell, so the subtraction
  // in fileCell cannot wrap below zero.
  size_t width = 4;
  for (const FileResult& r : results) width = std::max(width, r.file.size());
  // The file column is padded here, not in the line's buffer: a long path stays whole.
  const auto fileCell = [width](const std::string& file) {
    return file + std::string(width - file.size(), ' ');
  };
  char line[256];
  std::snprintf(line, sizeof line, "  %8s  %12s  %9s  %s\n", "channels", "samples", "time",
                "result");
  out << fileCell("file") << line;
  for (const FileResult& r : results) {
    // Skipped, failed and stopped recordings show "-" in place of counts that were never found
    // out.
    const bool computed = r.result == "ok";
    const std::string channels = computed ? std::to_string(r.channels) : "-";
    const std::string samples = computed ? std::to_string(r.samples) : "-";
    char time[32];
    std::snprintf(time, sizeof time, "%.2f s", r.seconds);
    std::snprintf(line, sizeof line, "  %8s  %12s  %9s  ", channels.c_str(), samples.c_str(), time);
    out << fileCell(r.file) << line << r.result << "\n";
  }
}

// Works in steps: find the recordings, weigh them, mark those up to date, refuse clashing outputs,
// run the rest, print the table. inputs, weights, results and ones share one index; toRun holds
// the indices still to compute.
int RunBatch(const ComputeRequest& request, const ComputeMode& mode, bool timing,
             CommandContext& context, ProgressSink& progress) {
  if (request.outputDir.empty()) {
    throw CliError("several recordings or a folder need --output-dir DIR for their outputs");
  }
  if (!request.picture.empty()) throw CliError("--picture draws one recording, not a batch");
  const BatchInputs found = FindBatchInputs(request);
  const std::vector<BatchInput>& inputs = found.recordings;
  if (found.leftOut > 0) {
    context.out << "note: " << found.leftOut
                << (found.leftOut == 1 ? " file found in the folders is"
                                       : " files found in the folders are")
                << " left out: this batch writes " << (found.leftOut == 1 ? "it" : "them")
                << " from another recording\n";
  }
  if (inputs.empty()) throw CliError("no recordings found in the folders given");
  uint64_t totalWeight = 0;
  std::vector<uint64_t> weights;
  for (const BatchInput& input : inputs) {
    std::error_code failed;
    const uintmax_t size = fs::file_size(input.path, failed);
    // The added 1 gives an empty file some weight too; a file whose size cannot be read weighs 1
    // and is left to fail, if it does, in its own run.
    weights.push_back(failed ? 1 : uint64_t(size) + 1);
    totalWeight += weights.back();
  }
  BatchProgress batchProgress(progress, totalWeight);

  // Each recording with its outputs; those newer than their recording are skipped.
  std::vector<ComputeRequest> ones;
  std::vector<FileResult> results(inputs.size());
  std::vector<size_t> toRun;
  for (size_t i = 0; i < inputs.size(); ++i) {
    ComputeRequest one = request;
    one.input = inputs[i].path.string();
    one.outputs = inputs[i].outputs;
    results[i].file = one.input;
    // With --force the check is not even made, so no note on files that are not whole is printed
    // either.
    if (!request.force && UpToDate(one, context.out)) {
      results[i].result = "skipped: its outputs are newer than it";
    } else {
      toRun.push_back(i);
    }
    // Skipped recordings are kept as well: the indices stay in step with inputs, and the check for
    // clashing files also covers outputs that are already there.
    ones.push_back(std::move(one));
  }
  // Refused before anything is read: two recordings writing one file would keep only the last.
  std::vector<std::string> batchInputs;
  std::vector<std::vector<std::string>> batchOutputs;
  for (const ComputeRequest& one : ones) {
    batchInputs.push_back(one.input);
    batchOutputs.push_back(one.outputs);
  }
  CheckBatchFiles(batchInputs, batchOutputs);

  // Turns any failure but a stop into a result, so that one bad recording does not end the batch.
  // Both ways of running below use it, with their own stream and progress.
  auto runFile = [&](size_t i, std::ostream& out, ProgressSink& shown) {
    const ComputeRequest& one = ones[i];
    const Clock::time_point begin = Clock::now();
    FileResult result;
    result.file = one.input;
    try {
      const fs::path folder = fs::path(one.outputs.front()).parent_path();
      std::error_code failed;
      fs::create_directories(folder, failed);
      if (failed) throw CliError(folder.string() + ": cannot make the folder: " + failed.message());
      CheckOutputs(one);
      result = RunOne(one, mode, timing, out, shown);
    } catch (const Aborted&) {
      // Must be caught ahead of the general handler, which would otherwise record the stop as a
      // failure and go on to the next recording.
      throw;
    } catch (const std::exception& error) {
      // RunOne ends the progress only when it succeeds, so it is ended here before the failure is
      // printed.
      shown.finish();
      // The reason without the file's name, which the row gives.
      std::string reason = error.what();
      // The 2 is for the colon and the space: "a.edf: no such channel" becomes "no such channel".
      if (reason.rfind(one.input + ": ", 0) == 0) reason.erase(0, one.input.size() + 2);
      result.failed = true;
      result.result = "failed: " + reason;
      out << "failed " << one.input << ": " << reason << "\n";
    }
    // Replaces the time RunOne measured, so that making the folder and failed attempts are counted
    // too.
    result.seconds = Seconds(Clock::now() - begin);
    return result;
  };

  try {
    // With a single recording left to compute, the other branch is taken and its jobs setting
    // stays, so the jobs go to its channels instead.
    if (request.jobs > 1 && toRun.size() > 1) {
      // Recordings side by side, one process each, their channels in that process.
      for (ComputeRequest& one : ones) one.jobs = 1;
      size_t finished = 0;
      progress.advance("computing " + std::to_string(toRun.size()) + " recordings", 0,
                       toRun.size());
      // k counts within toRun, not within inputs: with toRun {0, 3}, k = 1 is the recording at
      // index 3. The first function answers a string because a worker process cannot write into
      // this process's results.
      RunEachInWorkers(
          toRun.size(), request.jobs,
          [&](size_t k) {
            std::ostringstream out;
            NoProgress none;
            const FileResult result = runFile(toRun[k], out, none);
            return EncodeResult(result, out.str());
          },
          [&](size_t k, std::optional<std::string> answer, const std::string& reason) {
            FileResult& result = results[toRun[k]];
            // An answer came back, though it may itself report a failed recording, as runFile
            // catches those. Without an answer the worker gave no result at all; the row still has
            // its file name, set before the run, and takes the reason given.
            if (answer) {
              std::string printed;
              result = DecodeResult(*answer, printed);
              context.out << printed;
            } else {
              result.failed = true;
              result.result = "failed: " + reason;
              context.out << "failed " << result.file << ": " << reason << "\n";
            }
            progress.advance("computing " + std::to_string(toRun.size()) + " recordings",
                             ++finished, toRun.size());
          });
      progress.finish();
    } else {
      for (size_t i : toRun) {
        batchProgress.beginFile(i + 1, inputs.size(), inputs[i].path.filename().string(),
                                weights[i]);
        results[i] = runFile(i, context.out, batchProgress);
      }
    }
  } catch (const Aborted&) {
    // The outputs of the recordings finished before the stop are whole and kept: the table
    // says which, the others are marked stopped.
    progress.finish();
    size_t kept = 0;
    for (size_t i : toRun) {
      if (results[i].result == "ok") {
        ++kept;
      } else if (!results[i].failed) {
        // A recording interrupted midway never had its result assigned, so its text is still empty
        // like that of one not begun. Failed ones keep their own reason.
        results[i].result = "stopped: not written";
      }
    }
    // With nothing kept a table would say nothing useful, so the original stop goes on unchanged.
    if (kept == 0) throw;
    PrintSummary(context.out, results);
    throw Aborted("stopped by the user; the outputs of the " + std::to_string(kept) +
                  (kept == 1 ? " recording" : " recordings") +
                  " marked ok were written and kept, the others not");
  }
  PrintSummary(context.out, results);
  const bool anyFailed =
      std::any_of(results.begin(), results.end(), [](const FileResult& r) { return r.failed; });
  // Skipped recordings do not count as failures: a batch with everything up to date answers 0.
  return anyFailed ? 1 : 0;
}

}  // namespace

// Help is answered before the request is parsed, so it needs no valid options. check can also
// change the request, and it runs before any recording is opened. A failure of a single recording
// leaves here as an exception, while a batch reports it in its table and answers 1.
int RunComputation(const CommandSpec& usage, const CommandArgs& args, CommandContext& context,
                   const std::function<void(const Arguments&, ComputeRequest&)>& check,
                   const ComputeMode& compute) {
  Arguments arguments(usage, args);
  if (arguments.helpAsked()) {
    context.out << HelpText(usage);
    return 0;
  }
  ComputeRequest request = ParseComputeRequest(arguments);
  check(arguments, request);
  NoProgress quiet;
  ProgressSink& progress = request.quiet ? quiet : context.progress;
  std::error_code failed;
  // One recording with --output-dir is a batch too. The error code form answers false for a path
  // that does not exist, so that path goes the single-recording way.
  const bool batch = !request.outputDir.empty() || request.inputs.size() > 1 ||
                     fs::is_directory(request.input, failed);
  if (batch) return RunBatch(request, compute, arguments.flag("timing"), context, progress);
  CheckOutputs(request);
  RunOne(request, compute, arguments.flag("timing"), context.out, progress);
  return 0;
}

}  // namespace modhost
