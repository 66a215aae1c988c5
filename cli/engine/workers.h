// Computed channels of one recording made in worker processes: the module keeps process-wide
// state (one host table, one document), so each worker is a process of its own, forked before
// any host lives, with its own module instance and its own reader of the recording. Each
// worker makes a share of the computed channels. A sink that shares its writing (EDF) takes
// them in the workers themselves, each its own channels and then its share of the file; for
// any other, the workers send their blocks back through a pipe, and they reach the sink in
// order, the channels side by side as one process would give them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/progress.h"
#include "io/recording_sink.h"

namespace modhost {

// What a worker runs: the computed channels `only` (indices of the sources) into `out`, with
// the loaded channels first when withLoaded. Throws CliError (or Aborted) to fail.
using WorkerJob =
    std::function<void(const std::vector<size_t>& only, RecordingSink& out, bool withLoaded)>;

// The sources 0 .. count - 1 in shares of consecutive ones, as even as can be: the fewest
// shares, no more than `jobs`, whose largest is no larger than with `jobs` shares (16 sources
// and 15 jobs make 8 shares of 2).
std::vector<std::vector<size_t>> SplitEvenly(size_t count, size_t jobs);

// Runs one worker per share of the computed channels (the first also gives the `loaded`
// channels first, when there are any) and gives what they make to `out` as one job running all
// of them would: when the sink shares its writing, each worker's part takes its channels, all
// parts' summaries go to the sink and to every worker, and each worker then writes its share;
// otherwise the sink takes every block, in order, here. `samples` is the length of the run, for
// progress. Throws the first worker's failure, Aborted when the user stops the run.
void ComputeInWorkers(const std::vector<std::vector<size_t>>& shares, const WorkerJob& job,
                      RecordingSink& out, size_t loaded, int64_t samples, ProgressSink& progress);

// Runs work(0) .. work(count - 1), each in a worker process of its own, at most `jobs` at a
// time. Each answer reaches done(i, answer) in this process as its worker ends; a worker that
// ends without one (killed, crashed) gives none, with the reason. Throws Aborted, once every
// worker has ended, when the user stops the run.
void RunEachInWorkers(
    size_t count, size_t jobs, const std::function<std::string(size_t)>& work,
    const std::function<void(size_t, std::optional<std::string>, const std::string& reason)>& done);

// The number of cores this process may use.
size_t AvailableCores();

}  // namespace modhost
