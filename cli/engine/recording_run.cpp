#include "engine/recording_run.h"

#include "engine/workers.h"

namespace modhost {

namespace {

// Progress of a worker stays in the worker: the parent tells the blocks that arrive.
class NoProgress : public ProgressSink {
 public:
  void advance(const std::string&, size_t, size_t) override {}
  void busy(hostkit::BusyEvent, int32_t) override {}
  void finish() override {}
};

}  // namespace

RecordingRun::RecordingRun(std::unique_ptr<RecordingSource> source, const SourceOpener& reopen,
                           const SessionPlan& plan, size_t jobs, ProgressSink& progress)
    : open_(reopen),
      plan_(plan),
      jobs_(std::max<size_t>(1, jobs)),
      progress_(progress),
      source_(std::move(source)) {
  notes_ = source_->notes();
  session_ = std::make_unique<Session>(*source_, plan_, progress_);
  withLoaded_ = session_->outputLayout(true);
  computedOnly_ = session_->outputLayout(false);
  loadedCount_ = session_->loadedCount();
}

void RecordingRun::run(const ComputeMode& mode, RecordingSink& out, bool withLoaded) {
  if (jobs_ == 1 || plan_.sources.size() == 1) {
    mode(*session_, out, withLoaded);
    inModule_ = session_->secondsInModule();
    return;
  }
  int64_t samples = 0;
  for (const SourceStretch& stretch : computedOnly_.stretches) {
    samples += stretch.lengths.empty() ? 0 : stretch.lengths[0];
  }
  // One host lives at a time in a process: this one goes before the workers start theirs.
  session_.reset();
  source_.reset();
  const WorkerJob job = [&](const std::vector<size_t>& only, RecordingSink& sink, bool loaded) {
    std::unique_ptr<RecordingSource> source = open_();
    SessionPlan plan = plan_;
    plan.only = only;
    NoProgress quiet;
    Session session(*source, plan, quiet);
    mode(session, sink, loaded);
  };
  ComputeInWorkers(plan_.sources.size(), jobs_, job, out, withLoaded, samples, progress_);
}

}  // namespace modhost
