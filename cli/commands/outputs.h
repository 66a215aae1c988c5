// The output files of compute and sample: each written under a temporary name as the computed
// blocks arrive, and all of them renamed into place only once every one is complete and the
// run was not stopped.
#pragma once

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "commands/compute_request.h"
#include "io/pending_file.h"
#include "io/recording.h"
#include "io/recording_sink.h"

namespace modhost {

// Checks the name of every output and of the picture before any work is done.
void CheckOutputs(const ComputeRequest& request);

// The file of one stretch (from 0) of an output split by stretch: out.edf gives out-1.edf,
// out-2.edf, ...
std::string StretchFileName(const std::string& output, size_t stretch);

// Every output of one run, open from before the computation to its end (one file per stretch
// with --gaps split), carrying the request's identity. Appended samples are the loaded channels
// followed by the computed ones, as `layout` (made with the loaded channels) says; outputs
// without --with-source get the computed ones only. Every name is checked before any file is
// made.
class OutputSet : public RecordingSink {
 public:
  OutputSet(const ComputeRequest& request, const RecordingLayout& layout, size_t loadedCount);
  ~OutputSet() override;

  // Whether the computation must give the loaded channels too.
  bool wantsLoaded() const { return wantsLoaded_; }
  void append(size_t stretch, std::span<const std::span<const float>> channels) override;
  // The files that can share their writing with the workers do; the others, and the picture,
  // take their samples here.
  bool shareWriting(const std::vector<ChannelRange>& ranges) override;
  std::unique_ptr<SinkPart> workerPart(size_t w) override;
  void takeWorkerPart(size_t w, std::string_view summary) override;
  // Finishes every file, draws the picture, renames them all into place, and answers the
  // notes of each output.
  std::vector<std::string> finish() override;
  // Tells `out` what was written.
  void report(std::ostream& out) const;

 private:
  // The loaded channels that come first in append() and no file writes.
  size_t droppedChannels() const;

  const ComputeRequest& request_;
  size_t loadedCount_;
  bool wantsLoaded_;
  RecordingLayout written_;
  size_t channelsDrawn_ = 0;
  // Each file with the stretch it holds alone (--gaps split), or none for all of them.
  struct Part {
    std::string name;
    std::optional<size_t> stretch;
    RecordingLayout layout;
  };
  std::vector<Part> parts_;
  std::vector<std::unique_ptr<PendingFile>> files_;
  std::vector<std::unique_ptr<RecordingSink>> sinks_;
  std::vector<bool> shared_;                // each sink's samples are written by the workers
  std::vector<ChannelRange> ranges_;        // the channels of each worker, as append() takes them
  std::unique_ptr<RecordingSink> picture_;  // gathers what is drawn
  std::vector<std::vector<std::string>> notes_;
};

}  // namespace modhost
