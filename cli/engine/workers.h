// Computed channels of one recording made in worker processes: the module keeps process-wide
// state (one host table, one document), so each worker is a process of its own, forked before
// any host lives, with its own module instance and its own reader of the recording. Each
// worker makes a share of the computed channels and sends its blocks back through a pipe; they
// reach the sink in order, the channels side by side as one process would give them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/progress.h"
#include "io/recording_sink.h"

namespace modhost {

// What a worker runs: the computed channels `only` (indices of the sources) into `out`, with
// the loaded channels first when withLoaded. Throws CliError (or Aborted) to fail.
using WorkerJob =
    std::function<void(const std::vector<size_t>& only, RecordingSink& out, bool withLoaded)>;

// Splits `sources` computed channels among at most `jobs` workers, in order, and appends what
// they make to `out` as one job running all of them would. `samples` is the length of the run,
// for progress. Throws the first worker's failure, Aborted when the user stops the run.
void ComputeInWorkers(size_t sources, size_t jobs, const WorkerJob& job, RecordingSink& out,
                      bool withLoaded, int64_t samples, ProgressSink& progress);

// The number of cores this process may use.
size_t AvailableCores();

}  // namespace modhost
