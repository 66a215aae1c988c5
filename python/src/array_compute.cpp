#include "array_compute.h"

#include <algorithm>

#include "engine/session.h"
#include "hostkit/document.h"

namespace rmsnoise_python {

namespace {

// A document holds a source and a computed channel per row.
constexpr size_t kRowsPerSession = size_t(hostkit::Document::kMaxChannels) / 2;

// Raw blocks kept between entry calls, per row. Reading a block of the array again is a copy,
// so the document keeps only about four blocks a row (the one being computed and those a
// window reaches either side of it), few enough to stay in the processor's caches.
constexpr size_t kCacheBytesPerRow = size_t(4) * kMaxBlockLength * sizeof(float);

class QuietProgress : public modhost::ProgressSink {
 public:
  void advance(const std::string&, size_t, size_t) override {}
  void busy(hostkit::BusyEvent, int32_t) override {}
  void finish() override {}
};

}  // namespace

std::vector<std::string> ComputeRows(const ArrayRun& run, float* out) {
  QuietProgress progress;
  ArraySource source(run.samples, run.stretches, run.rate, run.labels);
  std::vector<std::string> titles;
  for (size_t first = 0; first < run.samples.rows; first += kRowsPerSession) {
    const size_t count = std::min(kRowsPerSession, run.samples.rows - first);
    modhost::SessionPlan plan = run.settings.request.plan;
    plan.sources.clear();
    plan.companions.clear();
    for (size_t i = 0; i < count; ++i) plan.sources.push_back(first + i);
    plan.offsets = run.offsets;
    plan.cacheBytes = count * kCacheBytesPerRow;
    modhost::Session session(source, plan, progress);
    for (const modhost::RecordingChannel& channel : session.outputLayout(false).channels) {
      titles.push_back(channel.label);
    }
    ArraySink sink(out, run.stretches, first, count);
    if (run.sampling) {
      session.sample(run.settings.runs, sink);
    } else {
      session.computeRecorded(sink);
    }
    sink.finish();
  }
  return titles;
}

}  // namespace rmsnoise_python
