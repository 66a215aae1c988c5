// The options that compute, sample and plot share: the recording, the channels, the function
// and its settings, and the outputs.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "args/arguments.h"
#include "engine/session.h"
#include "io/formats.h"
#include "plot/plot_range.h"

namespace modhost {

struct ComputeRequest {
  std::string input;                // the first of the inputs
  std::vector<std::string> inputs;  // recordings and folders, as given
  ReadOptions read;
  std::vector<std::string> sources;  // as given: channel numbers from 1, or labels
  SessionPlan plan;                  // sources resolved by ResolveChannels
  std::string channels;              // as given to --channels: a list, "all" or empty
  std::vector<std::string> outputs;
  bool withSource = false;
  std::string picture;  // empty for none
  PlotRange range;
  // Who and when, for the outputs: the fields given on the command line; the empty ones keep
  // what the input says. After reading, the identity the outputs carry.
  RecordingIdentity identity;
  bool splitGaps = false;  // one output file per stretch
  // Many recordings: outputs in this folder, named by the patterns ({name}: the input's name
  // without its extension, {function}: rms or noise, {ext}: the input's extension).
  std::string outputDir;
  std::vector<std::string> namePatterns;
  bool recursive = false;
  bool force = false;
  size_t jobs = 1;
  bool quiet = false;
};

// The function that the value of a --function option names; CliError names the option and the
// words allowed.
hostkit::Function FunctionOption(const std::string& option, const std::string& text);

// The option table: `extra` follows the shared options.
std::vector<OptionSpec> ComputeOptions(const std::vector<OptionSpec>& extra);

// The option table of sample: the shared options and --run-length.
std::vector<OptionSpec> SampleOptions();

// Reads the shared options; CliError names an option whose value is not allowed.
ComputeRequest ParseComputeRequest(const Arguments& arguments);

// The identity the outputs carry: what the command line gives, else what the input says.
RecordingIdentity OutputIdentity(const RecordingIdentity& input, const RecordingIdentity& given);

// Reads what sampling adds: the run lengths. CliError for --align, which sampling does not take,
// and for a run length outside 1..32767.
RunLengths ParseSamplingOptions(const Arguments& arguments);

// The recording channel (from 0) that a --source value names: a number from 1, or a label.
size_t ResolveChannel(const std::vector<RecordingChannel>& channels, const std::string& text);

// Fills plan.sources and plan.companions from the request's sources and channels. Answers
// notes on channels that --channels all leaves out for their rate.
std::vector<std::string> ResolveChannels(const std::vector<RecordingChannel>& channels,
                                         ComputeRequest& request);

}  // namespace modhost
