#include "array_compute.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "cli_error.h"
#include "engine/session.h"
#include "hostkit/document.h"

namespace rmsnoise_python {

namespace {

using modhost::Recording;

// A document holds a source and a computed channel per row.
constexpr size_t kRowsPerSession = size_t(hostkit::Document::kMaxChannels) / 2;

class QuietProgress : public modhost::ProgressSink {
 public:
  void advance(const std::string&, size_t, size_t) override {}
  void busy(hostkit::BusyEvent, int32_t) override {}
  void finish() override {}
};

size_t StretchEnd(const ArrayRun& run, size_t s) {
  return s + 1 < run.stretchStarts.size() ? run.stretchStarts[s + 1] : run.samples.columns;
}

// The rows [first, first + count) as a recording.
Recording RowsAsRecording(const ArrayRun& run, size_t first, size_t count) {
  Recording recording;
  for (size_t r = first; r < first + count; ++r) {
    recording.channels.push_back({run.labels[r], "", run.rate});
  }
  for (size_t s = 0; s < run.stretchStarts.size(); ++s) {
    const size_t begin = run.stretchStarts[s];
    const size_t end = StretchEnd(run, s);
    modhost::RecordingStretch stretch{double(begin) / run.rate, {}};
    for (size_t r = first; r < first + count; ++r) {
      std::vector<float> samples(end - begin);
      for (size_t i = begin; i < end; ++i) samples[i - begin] = run.samples.at(r, i);
      stretch.samples.push_back(std::move(samples));
    }
    recording.stretches.push_back(std::move(stretch));
  }
  return recording;
}

}  // namespace

float SampleArray::at(size_t row, size_t column) const {
  const char* at = data + ptrdiff_t(row) * rowStride + ptrdiff_t(column) * columnStride;
  if (doubles) {
    double value;
    std::memcpy(&value, at, sizeof value);
    return float(value);
  }
  float value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

std::vector<std::string> ComputeRows(const ArrayRun& run, float* out) {
  QuietProgress progress;
  std::vector<std::string> titles;
  const size_t columns = run.samples.columns;
  for (size_t first = 0; first < run.samples.rows; first += kRowsPerSession) {
    const size_t count = std::min(kRowsPerSession, run.samples.rows - first);
    const Recording recording = RowsAsRecording(run, first, count);
    modhost::SessionPlan plan = run.settings.request.plan;
    plan.sources.clear();
    plan.companions.clear();
    for (size_t i = 0; i < count; ++i) plan.sources.push_back(i);
    plan.offsets.assign(run.offsets.begin() + ptrdiff_t(first),
                        run.offsets.begin() + ptrdiff_t(first + count));
    modhost::Session session(recording, plan, progress);
    const Recording computed =
        run.sampling ? session.sample(run.settings.runs) : session.computeRecorded();
    for (const modhost::RecordingChannel& channel : computed.channels) {
      titles.push_back(channel.label);
    }
    for (size_t s = 0; s < run.stretchStarts.size(); ++s) {
      const size_t begin = run.stretchStarts[s];
      const size_t length = StretchEnd(run, s) - begin;
      for (size_t i = 0; i < count; ++i) {
        const std::vector<float>& values = computed.stretches.at(s).samples.at(i);
        if (values.size() != length) {
          throw modhost::ModuleFault("the module gave " + std::to_string(values.size()) +
                                     " outputs for a stretch of " + std::to_string(length) +
                                     " samples");
        }
        std::copy(values.begin(), values.end(), out + (first + i) * columns + begin);
      }
    }
  }
  return titles;
}

}  // namespace rmsnoise_python
