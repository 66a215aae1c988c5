#include "engine/session.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "abi/settings.h"
#include "abi/window_choices.h"
#include "cli_error.h"
#include "count_text.h"
#include "engine/abort_request.h"
#include "engine/unit_text.h"
#include "hostkit/error.h"
#include "hostkit/sampler.h"

namespace modhost {

namespace {

using hostkit::Function;

std::string RateText(double rate) {
  char text[32];
  std::snprintf(text, sizeof text, "%g Hz", rate);
  return text;
}

// Sampling buffers longer than any default run, and not a power of two, so runs wrap at
// every place.
constexpr int32_t kSamplingBuffer = 1000;
constexpr int32_t kLongestVaryingRun = 700;

}  // namespace

Session::Session(const Recording& recording, const SessionPlan& plan, ProgressSink& progress)
    : recording_(recording), plan_(plan), progress_(progress) {
  if (plan.sources.empty()) throw CliError("no source channel was chosen");
  if (plan.blockLength < 1 || plan.blockLength > kMaxBlockLength) {
    throw CliError("--block-length " + std::to_string(plan.blockLength) + " is outside 1..32767");
  }
  try {
    host_ = std::make_unique<hostkit::Host>(std::make_unique<hostkit::Module>(plan.modulePath));
  } catch (const hostkit::HostError& error) {
    throw CliError(std::string("cannot load the module: ") + error.what());
  }
  host_->knobs().printErrors = true;
  host_->knobs().progress = [this](hostkit::BusyEvent event, int32_t value) {
    progress_.busy(event, value);
  };
  SetAbortTarget(&host_->abortFlag());
  try {
    host_->assignExtensionRefs();
    loadChannels();
    showFunctions();
    checkContract();
  } catch (const hostkit::HostError& error) {
    SetAbortTarget(nullptr);
    throw CliError(error.what());
  } catch (...) {
    SetAbortTarget(nullptr);
    throw;
  }
}

Session::~Session() {
  SetAbortTarget(nullptr);
}

void Session::loadChannels() {
  loadedChannels_ = plan_.sources;
  for (size_t companion : plan_.companions) {
    if (std::find(loadedChannels_.begin(), loadedChannels_.end(), companion) ==
        loadedChannels_.end()) {
      loadedChannels_.push_back(companion);
    }
  }
  for (size_t channel : loadedChannels_) {
    if (channel >= recording_.channels.size()) {
      throw CliError("channel " + std::to_string(channel + 1) +
                     " is not in the recording, which has " +
                     CountText(recording_.channels.size(), "channel", "channels"));
    }
  }
  rate_ = recording_.channels[loadedChannels_.front()].rate;
  bool oneRate = true;
  for (size_t channel : loadedChannels_) oneRate &= recording_.channels[channel].rate == rate_;
  if (!oneRate) {
    std::string list;
    for (size_t channel : loadedChannels_) {
      const RecordingChannel& c = recording_.channels[channel];
      list += (list.empty() ? "" : ", ") + std::to_string(channel + 1) + " " + c.label + " " +
              RateText(c.rate);
    }
    throw CliError("the chosen channels differ in sample rate (" + list +
                   "); the channels of one computation share one rate");
  }
  if (!(rate_ > 0) || !std::isfinite(rate_)) throw CliError("the sample rate must be positive");
  const size_t documentChannels = loadedChannels_.size() + plan_.sources.size();
  if (documentChannels > size_t(hostkit::Document::kMaxChannels)) {
    throw CliError("a document holds at most 32 channels; " + std::to_string(documentChannels) +
                   " are needed (the chosen channels and one computed channel per source)");
  }

  hostkit::Document& document = host_->document();
  for (size_t i = 0; i < loadedChannels_.size(); ++i) {
    const RecordingChannel& c = recording_.channels[loadedChannels_[i]];
    // A source that shows a function is titled by it, as the computed channels' titles say.
    const bool showsFunction = plan_.choice.sourceFunction && i < plan_.sources.size();
    const std::string title =
        showsFunction ? std::string(FunctionLabel(*plan_.choice.sourceFunction)) + " of " + c.label
                      : c.label;
    const int16_t number = document.addChannel(c.label, title);
    // Samples are stored in the recording's units: the host shows them as they are.
    document.setDefaultScaling(number, hostkit::MakeScaling(0.0, 1.0, c.unit));
  }
  firstComputed_ = int16_t(loadedChannels_.size() + 1);
  for (size_t i = 0; i < plan_.sources.size(); ++i) {
    document.addChannel(std::string(FunctionLabel(plan_.choice.function)) + " " +
                        recording_.channels[plan_.sources[i]].label);
  }

  for (size_t s = 0; s < recording_.stretches.size(); ++s) {
    const RecordingStretch& stretch = recording_.stretches[s];
    std::vector<std::vector<float>> samples;
    for (size_t channel : loadedChannels_) samples.push_back(stretch.samples[channel]);
    if (samples.front().empty()) continue;
    const int16_t first = document.addStretch(1.0 / rate_, samples, plan_.blockLength);
    loadedStretches_.push_back(s);
    stretchBlocks_.push_back(document.stretchBlocks(first));
  }
  if (loadedStretches_.empty()) throw CliError("the chosen channels hold no samples");
}

void Session::showFunctions() {
  const FunctionChoice& choice = plan_.choice;
  if (choice.sourceFunction) {
    for (size_t i = 0; i < plan_.sources.size(); ++i) {
      const int16_t source = int16_t(i + 1);
      if (!host_->showFunction(source, *choice.sourceFunction)) {
        throw CliError("the module made no settings for the source function");
      }
      applyChoice(source, source, false);
    }
  }
  for (size_t i = 0; i < plan_.sources.size(); ++i) {
    const int16_t channel = computedChannel(i);
    if (!host_->showFunction(channel, choice.function)) {
      throw CliError("the module made no settings for channel " + std::to_string(channel));
    }
    applyChoice(channel, int16_t(i + 1), choice.computedData);
  }
}

void Session::applyChoice(int16_t channel, int16_t source, bool computedData) {
  const FunctionChoice& choice = plan_.choice;
  hostkit::Host& host = *host_;
  host.applySetting(channel, kSetSource, source);
  if (choice.windowSeconds) host.applySetting(channel, kSetCustomSeconds, *choice.windowSeconds);
  if (choice.windowChoice) {
    host.applySetting(channel, kSetWindowChoice, *choice.windowChoice);
  } else if (choice.windowSeconds) {
    host.applySetting(channel, kSetWindowChoice, kWindowChoiceCustom);
  }
  host.applySetting(channel, kSetBlockMode, !choice.movingWindow);
  host.applySetting(channel, kSetUseComputed, computedData);
  if (host.document().shown(channel)->function == Function::Noise) {
    host.applySetting(channel, kSetOutputKind, int16_t(choice.power ? 1 : 0));
  }
}

RecordingChannel Session::computedDescription(int16_t channel) {
  RecordingChannel description;
  description.label = host_->sourceTitle(channel);
  description.unit = PlainUnitText(host_->units(channel, stretchBlocks_.front().front()));
  description.rate = rate_;
  return description;
}

std::vector<float> Session::shown(int16_t channel, int16_t block,
                                  const std::vector<float>& stored) {
  const UnitsInfo units = host_->units(channel, block);
  if (!units.valid) return stored;
  std::vector<float> values(stored.size());
  for (size_t i = 0; i < stored.size(); ++i) {
    values[i] = float(double(stored[i]) * units.scale + units.offset);
  }
  return values;
}

void Session::checkContract() {
  const std::vector<std::string>& breaches = host_->breaches();
  if (breaches.empty()) return;
  throw CliError("the module broke its side of the contract: " + breaches.front() +
                 (breaches.size() > 1 ? " (and " + std::to_string(breaches.size() - 1) + " more)"
                                      : std::string()));
}

Recording Session::computeRecorded() {
  hostkit::Host& host = *host_;
  host.knobs().alignTrailing = plan_.choice.trailing;
  Recording result;
  size_t total = 0;
  for (const auto& blocks : stretchBlocks_) total += blocks.size() * plan_.sources.size();
  size_t done = 0;
  try {
    for (size_t i = 0; i < plan_.sources.size(); ++i) {
      const int16_t channel = computedChannel(i);
      result.channels.push_back(computedDescription(channel));
      const std::string task = "computing " + result.channels.back().label;
      for (size_t s = 0; s < stretchBlocks_.size(); ++s) {
        if (i == 0) {
          result.stretches.push_back({recording_.stretches[loadedStretches_[s]].onset, {}});
        }
        std::vector<float> values;
        for (int16_t block : stretchBlocks_[s]) {
          progress_.advance(task, done, total);
          const std::vector<float> stored = host.computed(channel, block);
          StopIfAborted();
          checkContract();
          if (stored.size() != size_t(host.document().blockLength(block))) {
            throw CliError("the module gave no output for block " + std::to_string(block));
          }
          const std::vector<float> part = shown(channel, block, stored);
          values.insert(values.end(), part.begin(), part.end());
          ++done;
        }
        result.stretches[s].samples.push_back(std::move(values));
      }
    }
  } catch (const hostkit::HostError& error) {
    throw CliError(error.what());
  }
  progress_.advance("computing", total, total);
  return result;
}

Recording Session::sample(const RunLengths& runs) {
  if (runs.fixed < 0 || runs.fixed > kMaxBlockLength) {
    throw CliError("--run-length " + std::to_string(runs.fixed) + " is outside 1..32767");
  }
  hostkit::Host& host = *host_;
  const int32_t bufferLength = std::max(kSamplingBuffer, runs.fixed);
  std::minstd_rand lengths(20240611);
  std::uniform_int_distribution<int32_t> varying(1, kLongestVaryingRun);

  Recording result;
  for (size_t i = 0; i < plan_.sources.size(); ++i) {
    result.channels.push_back(computedDescription(computedChannel(i)));
  }
  size_t total = 0;
  for (size_t s : loadedStretches_)
    total += recording_.stretches[s].samples[loadedChannels_[0]].size();
  size_t done = 0;
  try {
    hostkit::Sampler sampler(host, int16_t(bufferLength));
    for (size_t s = 0; s < loadedStretches_.size(); ++s) {
      const RecordingStretch& stretch = recording_.stretches[loadedStretches_[s]];
      const size_t length = stretch.samples[loadedChannels_[0]].size();
      sampler.start(1.0 / rate_);
      // Sampling is stopped however the stretch ends, so that the rings are given back.
      struct StopGuard {
        hostkit::Sampler& sampler;
        ~StopGuard() {
          try {
            sampler.stop();
          } catch (...) {
          }
        }
      } guard{sampler};
      for (size_t at = 0; at < length;) {
        const size_t run =
            std::min(length - at, size_t(runs.fixed ? runs.fixed : varying(lengths)));
        std::vector<std::vector<float>> samples;
        for (size_t channel : loadedChannels_) {
          const std::vector<float>& all = stretch.samples[channel];
          samples.emplace_back(all.begin() + long(at), all.begin() + long(at + run));
        }
        sampler.run(samples);
        at += run;
        done += run;
        progress_.advance("sampling", done, total);
        StopIfAborted();
        checkContract();
      }
      RecordingStretch computed{stretch.onset, {}};
      for (size_t i = 0; i < plan_.sources.size(); ++i) {
        const int16_t channel = computedChannel(i);
        computed.samples.push_back(
            shown(channel, stretchBlocks_[s].front(), sampler.output(channel)));
      }
      result.stretches.push_back(std::move(computed));
    }
  } catch (const hostkit::HostError& error) {
    throw CliError(error.what());
  }
  checkContract();
  return result;
}

Recording Session::loaded() const {
  Recording result;
  for (size_t channel : loadedChannels_) result.channels.push_back(recording_.channels[channel]);
  for (size_t s : loadedStretches_) {
    RecordingStretch stretch{recording_.stretches[s].onset, {}};
    for (size_t channel : loadedChannels_)
      stretch.samples.push_back(recording_.stretches[s].samples[channel]);
    result.stretches.push_back(std::move(stretch));
  }
  return result;
}

double Session::secondsInModule() const {
  return host_->secondsInEntries();
}

}  // namespace modhost
