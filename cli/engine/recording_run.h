// One recording computed with settings into a sink, without the command line: the session in
// this process for one job, or worker processes for more. Used by modhost's commands and by
// callers that link the engine as a library.
#pragma once

#include <functional>
#include <memory>

#include "engine/session.h"

namespace modhost {

// Opens the recording afresh (each worker process opens its own reader).
using SourceOpener = std::function<std::unique_ptr<RecordingSource>()>;
// How the computed channels of a session are made: into the sink, with the loaded channels
// first when asked.
using ComputeMode = std::function<void(Session&, RecordingSink& out, bool withLoaded)>;

class RecordingRun {
 public:
  // Sets up the session over the opened recording (CliError as Session says); `reopen` opens
  // it again for each worker. jobs: processes to compute in, 1 for this one. Sources that do
  // not fit one document (with their computed channels and the companions) are computed in
  // groups that do, one worker process each: at least as many groups as the jobs, even when
  // the jobs are fewer; the loaded channels are then not written beside them.
  RecordingRun(std::unique_ptr<RecordingSource> source, const SourceOpener& reopen,
               const SessionPlan& plan, size_t jobs, ProgressSink& progress);

  // What the reader noticed, one sentence each.
  const std::vector<std::string>& notes() const { return notes_; }
  const RecordingLayout& outputLayout(bool withLoaded) const {
    return withLoaded ? withLoaded_ : computedOnly_;
  }
  size_t loadedCount() const { return loadedCount_; }
  // Runs the computation into `out`, once. The results are the same bits whatever the jobs.
  void run(const ComputeMode& mode, RecordingSink& out, bool withLoaded);
  // Seconds inside the module's entries of this process.
  double secondsInModule() const { return inModule_; }

 private:
  SourceOpener open_;
  SessionPlan plan_;
  size_t jobs_;
  ProgressSink& progress_;
  std::unique_ptr<RecordingSource> source_;
  std::unique_ptr<Session> session_;
  std::vector<std::vector<size_t>> groups_;  // sources of each document, when one cannot hold all
  std::vector<std::string> notes_;
  RecordingLayout withLoaded_;
  RecordingLayout computedOnly_;
  size_t loadedCount_ = 0;
  double inModule_ = 0;
};

}  // namespace modhost
