// The one place where a recording meets the module: the chosen channels of a Recording go into
// a hostkit Document, one channel per source shows the chosen function of it, and the function
// runs over the recorded data (selector 8) or by live sampling (selectors 14 and 15). The
// results come back as a Recording of the computed channels, in the units the host shows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/function_choice.h"
#include "engine/progress.h"
#include "hostkit/host.h"
#include "io/recording.h"

namespace modhost {

struct SessionPlan {
  std::string modulePath;
  FunctionChoice choice;
  std::vector<size_t> sources;     // recording channels (from 0), one computed channel each
  std::vector<size_t> companions;  // further recording channels loaded beside the sources
  int32_t blockLength = 32767;     // samples per block, 1 to 32767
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
  // a document, or when the module cannot be loaded.
  Session(const Recording& recording, const SessionPlan& plan, ProgressSink& progress);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // The computed channels over the recorded data, block by block. Throws Aborted when the user
  // stops the run, and CliError when the module breaks its side of the contract.
  Recording computeRecorded();
  // The same channels computed by live sampling, one sampling per stretch.
  Recording sample(const RunLengths& runs);
  // The source and companion channels as loaded.
  Recording loaded() const;
  // Seconds spent inside the module's entries so far.
  double secondsInModule() const;

 private:
  // Document channel of the computed channel of the i-th source.
  int16_t computedChannel(size_t i) const { return int16_t(firstComputed_ + i); }
  void loadChannels();
  void showFunctions();
  void applyChoice(int16_t channel, int16_t source, bool computedData);
  RecordingChannel computedDescription(int16_t channel);
  std::vector<float> shown(int16_t channel, int16_t block, const std::vector<float>& stored);
  void checkContract();

  const Recording& recording_;
  SessionPlan plan_;
  ProgressSink& progress_;
  std::unique_ptr<hostkit::Host> host_;
  std::vector<size_t> loadedChannels_;   // recording channel of each raw document channel
  std::vector<size_t> loadedStretches_;  // recording stretches that hold samples
  std::vector<std::vector<int16_t>> stretchBlocks_;  // document blocks of each loaded stretch
  int16_t firstComputed_ = 0;
  double rate_ = 0;
};

}  // namespace modhost
