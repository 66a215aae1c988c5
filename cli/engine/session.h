// The one place where a recording meets the module: the chosen channels of a recording go into
// a hostkit Document, one channel per source shows the chosen function of it, and the function
// runs over the recorded data (selector 8) or by live sampling (selectors 14 and 15). The
// document asks the recording for a channel's block only when the module fetches it, and the
// results go to a sink block by block, in order, in the units the host shows, so that memory
// does not grow with the recording's length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/function_choice.h"
#include "engine/progress.h"
#include "hostkit/host.h"
#include "io/recording.h"
#include "io/recording_sink.h"
#include "io/recording_source.h"

namespace modhost {

struct SessionPlan {
  std::string modulePath;
  FunctionChoice choice;
  std::vector<size_t> sources;     // recording channels (from 0), one computed channel each
  std::vector<size_t> companions;  // further recording channels loaded beside the sources
  int32_t blockLength = 32767;     // samples per block, 1 to 32767
  // The sources (indices into `sources`) whose computed channels this session makes; empty:
  // all. The document is the same whatever the choice; only these channels show functions.
  std::vector<size_t> only;
  // Decoded raw blocks the document keeps between entry calls, in bytes.
  size_t cacheBytes = hostkit::Document::kDefaultCacheBytes;
  // The offset of the shown values of each recording channel (shown = stored + offset), which
  // RMS takes into account; channels beyond the list have none.
  std::vector<double> offsets;
};

// The lengths of the runs of new samples while sampling: a fixed length, or (0) lengths that
// vary from run to run, the same sequence every time.
struct RunLengths {
  int32_t fixed = 0;
};

class Session {
 public:
  // Loads the channels and makes the computed channels show the function. Throws CliError when
  // the channels differ in sample rate (naming each channel and its rate), when they do not fit
  // a document (before any sample is read), or when the module cannot be loaded. The source
  // must outlive the session.
  Session(RecordingSource& source, const SessionPlan& plan, ProgressSink& progress);
  // The same over a recording in memory.
  Session(const Recording& recording, const SessionPlan& plan, ProgressSink& progress);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // What the session writes: the stretches that hold samples of the sources, and the loaded
  // channels (when withLoaded) followed by the computed channels it makes.
  RecordingLayout outputLayout(bool withLoaded) const;
  // The number of loaded channels (sources and companions).
  size_t loadedCount() const { return loadedChannels_.size(); }

  // The computed channels over the recorded data, block by block, appended to `out` in the
  // order of outputLayout(withLoaded). Throws Aborted when the user stops the run, and
  // CliError when the module breaks its side of the contract or a block cannot be read.
  void computeRecorded(RecordingSink& out, bool withLoaded = false);
  // The same channels computed by live sampling, one sampling per stretch, run by run.
  void sample(const RunLengths& runs, RecordingSink& out, bool withLoaded = false);
  // The same, gathered in memory.
  Recording computeRecorded();
  Recording sample(const RunLengths& runs);
  // The source and companion channels, read whole.
  Recording loaded();
  // Seconds spent inside the module's entries so far.
  double secondsInModule() const;

 private:
  // Document channel of the computed channel of the i-th source.
  int16_t computedChannel(size_t i) const { return int16_t(firstComputed_ + i); }
  void start();
  void loadChannels();
  void addToDocument();
  void checkFits() const;
  void showFunctions();
  void applyChoice(int16_t channel, int16_t source, bool computedData);
  RecordingChannel computedDescription(int16_t channel);
  // The stored values of a computed channel's block turned into the values the host shows.
  void showInPlace(int16_t channel, int16_t block, std::span<float> stored);
  void checkContract();
  int64_t stretchLength(size_t s) const;
  int32_t computedReach() const;
  // Reads the loaded channels of a loaded stretch, [first, first + length).
  std::vector<std::vector<float>> readLoaded(size_t s, int64_t first, int64_t length);

  std::unique_ptr<RecordingSource> owned_;
  RecordingSource& source_;
  SessionPlan plan_;
  ProgressSink& progress_;
  std::unique_ptr<hostkit::Host> host_;
  std::vector<size_t> loadedChannels_;   // recording channel of each raw document channel
  std::vector<size_t> loadedStretches_;  // recording stretches that hold samples
  std::vector<std::vector<int16_t>> stretchBlocks_;  // document blocks of each loaded stretch
  std::vector<RecordingChannel> computedChannels_;   // those this session makes
  int16_t firstComputed_ = 0;
  double rate_ = 0;
};

}  // namespace modhost
