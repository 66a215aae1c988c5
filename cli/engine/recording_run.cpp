#include "engine/recording_run.h"

#include <algorithm>
#include <set>

#include "cli_error.h"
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

// The plan of one group of sources (indices into plan.sources), in a document of its own.
SessionPlan GroupPlan(const SessionPlan& plan, const std::vector<size_t>& group) {
  SessionPlan part = plan;
  part.sources.clear();
  for (size_t i : group) part.sources.push_back(plan.sources[i]);
  // Indices in only refer to the full source list and would not fit the shorter one; left empty,
  // it makes Session compute the whole group.
  part.only.clear();
  return part;
}

}  // namespace

RecordingRun::RecordingRun(std::unique_ptr<RecordingSource> source, const SourceOpener& reopen,
                           const SessionPlan& plan, size_t jobs, ProgressSink& progress)
    : open_(reopen),
      plan_(plan),
      jobs_(std::max<size_t>(1, jobs)),
      progress_(progress),
      source_(std::move(source)) {
  notes_ = source_->notes();
  std::set<size_t> loaded(plan_.sources.begin(), plan_.sources.end());
  loaded.insert(plan_.companions.begin(), plan_.companions.end());
  const size_t mostChannels = size_t(hostkit::Document::kMaxChannels);
  // The second test keeps perDocument below from becoming 0, with which the loop over the groups
  // would not advance; Session refuses such a plan itself.
  if (loaded.size() + plan_.sources.size() <= mostChannels ||
      plan_.companions.size() + 2 > mostChannels) {
    session_ = std::make_unique<Session>(*source_, plan_, progress_);
    withLoaded_ = session_->outputLayout(true);
    computedOnly_ = session_->outputLayout(false);
    loadedCount_ = session_->loadedCount();
    return;
  }
  // Groups of sources that fit a document with their computed channels and every companion.
  const size_t perDocument = (mostChannels - plan_.companions.size()) / 2;
  // Each source needs two channels, its own and its computed one. With 32 channels and 2
  // companions a document takes (32 - 2) / 2 = 15 sources, so 40 sources form groups of 15, 15 and
  // 10.
  for (size_t first = 0; first < plan_.sources.size(); first += perDocument) {
    groups_.emplace_back();
    for (size_t i = first; i < std::min(first + perDocument, plan_.sources.size()); ++i) {
      groups_.back().push_back(i);
    }
  }
  for (const std::vector<size_t>& group : groups_) {
    // Opened only to learn the group's layout, and closed before the next group's session starts.
    Session session(*source_, GroupPlan(plan_, group), progress_);
    const RecordingLayout layout = session.outputLayout(false);
    if (computedOnly_.channels.empty())
      computedOnly_ = layout;
    else {
      computedOnly_.channels.insert(computedOnly_.channels.end(), layout.channels.begin(),
                                    layout.channels.end());
      for (size_t s = 0; s < layout.stretches.size(); ++s) {
        std::vector<int64_t>& lengths = computedOnly_.stretches[s].lengths;
        lengths.insert(lengths.end(), layout.stretches[s].lengths.begin(),
                       layout.stretches[s].lengths.end());
      }
    }
  }
  // Groups offer no loaded channels, so both layouts are the same and loadedCount_ stays 0.
  withLoaded_ = computedOnly_;
}

void RecordingRun::run(const ComputeMode& mode, RecordingSink& out, bool withLoaded) {
  if (!groups_.empty() && withLoaded) {
    throw CliError("one document holds " + std::to_string(groups_.front().size()) +
                   " of these sources with their computed channels; the " +
                   std::to_string(plan_.sources.size()) +
                   " sources are computed in groups, and --with-source and --picture take the "
                   "sources of one document");
  }
  if (groups_.empty() && (jobs_ == 1 || plan_.sources.size() == 1)) {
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
  const bool grouped = !groups_.empty();
  // Sources beyond one document are computed in groups that fit one; with more jobs than
  // groups, in as many smaller groups as there are jobs.
  const std::vector<std::vector<size_t>> shares =
      grouped && jobs_ <= groups_.size() ? groups_ : SplitEvenly(plan_.sources.size(), jobs_);
  // The sources of the fullest document: the room for decoded blocks is shared out with them,
  // so that the workers together keep what one document each would (and touch no more memory).
  const size_t fullDocument = grouped ? groups_.front().size() : plan_.sources.size();
  const WorkerJob job = [&](const std::vector<size_t>& only, RecordingSink& sink, bool loaded) {
    std::unique_ptr<RecordingSource> source = open_();
    SessionPlan plan = plan_;
    if (grouped) {
      plan = GroupPlan(plan_, only);
    } else {
      plan.only = only;
    }
    plan.cacheBytes = plan_.cacheBytes * only.size() / fullDocument;
    NoProgress quiet;
    Session session(*source, plan, quiet);
    mode(session, sink, loaded);
  };
  ComputeInWorkers(shares, job, out, withLoaded ? loadedCount_ : 0, samples, progress_);
}

}  // namespace modhost
