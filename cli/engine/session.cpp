/*
 * Builds a host document from chosen recording channels, has the module compute one channel per
 * source in it, and passes the results to a sink. Construction does the setup in a fixed order, as
 * each step reads what the earlier ones stored: the host, the channels and stretches, the
 * functions shown, and last the descriptions of the computed channels. Recording channels and
 * sources count from 0, while document channels count from 1, the loaded ones first and the
 * computed ones from firstComputed_ on. After that, computeRecorded walks the document's blocks,
 * and sample feeds runs of samples as if they were arriving live. Both look for an abort and for
 * contract breaches before results reach the sink.
 */
#include "engine/session.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <span>
#include <utility>

#include "abi/settings.h"
#include "abi/window_choices.h"
#include "cli_error.h"
#include "count_text.h"
#include "engine/abort_request.h"
#include "engine/collecting_sink.h"
#include "engine/shown_values.h"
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
// The window of a channel whose settings keep the function's own.
constexpr int16_t kNewChannelWindowChoice = kFirstWindowChoice;
// Passed on by computedReach when the plan gives no window length.
constexpr double kNewChannelCustomSeconds = 1.0;
// Stays below kSamplingBuffer, so a varying run is never longer than the buffer.
constexpr int32_t kLongestVaryingRun = 700;

// The samples of one stretch of a recording, for the document: raw document channel c is
// recording channel channels[c - 1].
class SourceSamples : public hostkit::SampleProvider {
 public:
  // The recording source is only borrowed and must outlive the document that holds this provider;
  // the channel list is its own copy.
  SourceSamples(RecordingSource& source, size_t stretch, std::vector<size_t> channels)
      : source_(source), stretch_(stretch), channels_(std::move(channels)) {}

  // Computed channels are numbered after the loaded ones, so they fall outside the list and have
  // no samples here.
  bool hasSamples(int16_t channel) const override {
    return channel >= 1 && size_t(channel) <= channels_.size();
  }
  // A channel outside the list, 0 included, makes at() throw instead of reading another channel's
  // samples.
  void read(int16_t channel, int64_t first, std::span<float> out) override {
    source_.read(stretch_, channels_.at(size_t(channel - 1)), first, out);
  }

 private:
  RecordingSource& source_;
  size_t stretch_;
  std::vector<size_t> channels_;
};

// Spans over the columns, for a sink.
std::vector<std::span<const float>> Spans(const std::vector<std::vector<float>>& columns) {
  // The spans borrow the columns' memory, so the columns must outlive them and keep their sizes.
  return {columns.begin(), columns.end()};
}

}  // namespace

// owned_ is declared before source_ and so is initialised first; swapping the two members would
// bind the reference through an empty pointer.
Session::Session(const Recording& recording, const SessionPlan& plan, ProgressSink& progress)
    : owned_(MemorySource(recording)), source_(*owned_), plan_(plan), progress_(progress) {
  start();
}

Session::Session(RecordingSource& source, const SessionPlan& plan, ProgressSink& progress)
    : source_(source), plan_(plan), progress_(progress) {
  start();
}

// The local plan is a reference to plan_, so the list of indices filled in below is seen through
// both names.
void Session::start() {
  const SessionPlan& plan = plan_;
  if (plan.sources.empty()) throw CliError("no source channel was chosen");
  // checkFits divides by the block length, so zero has to be refused before it gets there.
  if (plan.blockLength < 1 || plan.blockLength > kMaxBlockLength) {
    throw CliError("--block-length " + std::to_string(plan.blockLength) + " is outside 1..32767");
  }
  // With the full list written out, the later loops run over plan_.only without a special case for
  // empty.
  if (plan_.only.empty()) {
    for (size_t i = 0; i < plan.sources.size(); ++i) plan_.only.push_back(i);
  }
  // With 3 sources the valid indices are 0 to 2; a larger one would name a document channel that
  // was never added.
  for (size_t i : plan_.only) {
    if (i >= plan.sources.size()) throw CliError("a computed channel beyond the sources was asked");
  }
  try {
    host_ = std::make_unique<hostkit::Host>(std::make_unique<hostkit::Module>(plan.modulePath));
  } catch (const hostkit::HostError& error) {
    throw ModuleFault(std::string("cannot load the module: ") + error.what());
  }
  host_->knobs().printErrors = true;
  // The callback keeps this pointer; the session cannot be copied and owns the host, so the
  // pointer holds for as long as the host can call it.
  host_->knobs().progress = [this](hostkit::BusyEvent event, int32_t value) {
    progress_.busy(event, value);
  };
  // The flag lives inside the host, so the target must be cleared before the host is destroyed.
  SetAbortTarget(&host_->abortFlag());
  // A constructor that throws never runs the destructor, so both handlers below clear the abort
  // target themselves.
  try {
    host_->assignExtensionRefs();
    loadChannels();
    showFunctions();
    checkContract();
    // The titles and units come from the host, so the functions must be shown first. Entry n of
    // computedChannels_ belongs to plan_.only[n], a pairing computeRecorded relies on for its
    // progress text.
    for (size_t i : plan_.only)
      computedChannels_.push_back(computedDescription(computedChannel(i)));
  } catch (const hostkit::HostError& error) {
    SetAbortTarget(nullptr);
    throw CliError(error.what());
  } catch (...) {
    SetAbortTarget(nullptr);
    throw;
  }
}

Session::~Session() {
  // The body runs before the members are destroyed, so the target is cleared while the host still
  // exists.
  SetAbortTarget(nullptr);
}

// Sources go first and in plan order, so that source i is always document channel i + 1;
// showFunctions and applyChoice count on this.
void Session::loadChannels() {
  const RecordingLayout& layout = source_.layout();
  loadedChannels_ = plan_.sources;
  for (size_t companion : plan_.companions) {
    // A companion that is also a source, or is named twice, is loaded once: sources 2, 5 with
    // companions 5, 7 load 2, 5, 7.
    if (std::find(loadedChannels_.begin(), loadedChannels_.end(), companion) ==
        loadedChannels_.end()) {
      loadedChannels_.push_back(companion);
    }
  }
  for (size_t channel : loadedChannels_) {
    if (channel >= layout.channels.size()) {
      throw CliError("channel " + std::to_string(channel + 1) +
                     " is not in the recording, which has " +
                     CountText(layout.channels.size(), "channel", "channels"));
    }
  }
  rate_ = layout.channels[loadedChannels_.front()].rate;
  bool oneRate = true;
  // The rates are compared exactly, without tolerance, because one sample interval serves all the
  // channels of a stretch.
  for (size_t channel : loadedChannels_) oneRate &= layout.channels[channel].rate == rate_;
  if (!oneRate) {
    std::string list;
    for (size_t channel : loadedChannels_) {
      const RecordingChannel& c = layout.channels[channel];
      list += (list.empty() ? "" : ", ") + std::to_string(channel + 1) + " " + c.label + " " +
              RateText(c.rate);
    }
    throw CliError("the chosen channels differ in sample rate (" + list +
                   "); the channels of one computation share one rate");
  }
  // The sample interval is 1.0 / rate_, so a zero, negative or infinite rate has to stop here.
  if (!(rate_ > 0) || !std::isfinite(rate_)) throw CliError("the sample rate must be positive");
  // Each source counts twice, once loaded and once computed, even when plan_.only names fewer: 16
  // sources without companions need 32 channels, and one companion more is too many.
  const size_t documentChannels = loadedChannels_.size() + plan_.sources.size();
  if (documentChannels > size_t(hostkit::Document::kMaxChannels)) {
    throw CliError("a document holds at most 32 channels; " + std::to_string(documentChannels) +
                   " are needed (the chosen channels and one computed channel per source)");
  }
  // The first source's length decides whether a stretch is loaded, and stretchLength takes the
  // same channel for the length of them all.
  for (size_t s = 0; s < layout.stretches.size(); ++s) {
    if (layout.stretches[s].lengths.at(loadedChannels_.front()) > 0) loadedStretches_.push_back(s);
  }
  if (loadedStretches_.empty()) throw CliError("the chosen channels hold no samples");
  checkFits();
  addToDocument();
}

// The loaded channels, one computed channel per source and the loaded stretches, each read
// from the recording only when the module asks for its blocks.
void Session::addToDocument() {
  const RecordingLayout& layout = source_.layout();
  hostkit::Document& document = host_->document();
  document.setCacheLimit(plan_.cacheBytes);
  for (size_t i = 0; i < loadedChannels_.size(); ++i) {
    const RecordingChannel& c = layout.channels[loadedChannels_[i]];
    // A source that shows a function is titled by it, as the computed channels' titles say.
    const bool showsFunction = plan_.choice.sourceFunction && i < plan_.sources.size();
    const std::string title =
        showsFunction ? std::string(FunctionLabel(*plan_.choice.sourceFunction)) + " of " + c.label
                      : c.label;
    const int16_t number = document.addChannel(c.label, title);
    // Samples are stored in the recording's units: the host shows them as they are, shifted by
    // the channel's offset when the plan gives one.
    const size_t recordingChannel = loadedChannels_[i];
    // Offsets are looked up by recording channel, not by document channel; a list that ends early
    // means no shift for the rest.
    const double offset =
        recordingChannel < plan_.offsets.size() ? plan_.offsets[recordingChannel] : 0.0;
    document.setDefaultScaling(number, hostkit::MakeScaling(offset, 1.0, c.unit));
  }
  // With 3 loaded channels, numbered 1 to 3, the first computed channel is 4.
  firstComputed_ = int16_t(loadedChannels_.size() + 1);
  for (size_t i = 0; i < plan_.sources.size(); ++i) {
    // The returned number is not kept: computedChannel(i) works it out as firstComputed_ + i, so
    // no other channel may be added between or before these. Sources left out of plan_.only get a
    // channel too, which keeps the numbering the same for each choice.
    document.addChannel(std::string(FunctionLabel(plan_.choice.function)) + " " +
                        layout.channels[plan_.sources[i]].label);
  }
  for (size_t s : loadedStretches_) {
    const int16_t first = document.addStretch(
        1.0 / rate_, stretchLength(s), std::make_unique<SourceSamples>(source_, s, loadedChannels_),
        plan_.blockLength);
    // Entry k holds the blocks of loadedStretches_[k], and the same k names the stretch in
    // outputLayout and in the sink's append.
    stretchBlocks_.push_back(document.stretchBlocks(first));
  }
}

// Block numbers are signed 16-bit and positions signed 32-bit: a recording that needs more is
// refused before any sample is read, never cut or wrapped.
void Session::checkFits() const {
  // The sums are 64-bit so that an oversized recording is measured correctly before it is compared
  // with the narrower limits.
  int64_t blocks = 0;
  int64_t samples = 0;
  for (size_t s : loadedStretches_) {
    const int64_t length = stretchLength(s);
    // Each stretch begins a block of its own, so the rounding up is per stretch: at 1000 samples
    // per block, stretches of 2500 and 10 samples need 3 + 1 = 4 blocks, not 3.
    blocks += (length + plan_.blockLength - 1) / plan_.blockLength;
    samples += length;
  }
  // The block count is widened before multiplying, and the result is capped at the largest 32-bit
  // position.
  const int64_t mostSamples =
      std::min<int64_t>(int64_t(hostkit::Document::kMaxBlocks) * plan_.blockLength,
                        std::numeric_limits<int32_t>::max());
  if (blocks <= hostkit::Document::kMaxBlocks && samples <= mostSamples) return;
  throw CliError("the recording is too long for one document: its " + std::to_string(samples) +
                 " samples per channel need " + std::to_string(blocks) + " blocks of " +
                 std::to_string(plan_.blockLength) + " samples, and a document holds at most " +
                 std::to_string(hostkit::Document::kMaxBlocks) + " blocks (" +
                 std::to_string(mostSamples) +
                 " samples at this block length); compute it in parts of at most that length");
}

// Here s is the recording's own stretch number.
int64_t Session::stretchLength(size_t s) const {
  return source_.layout().stretches[s].lengths.at(loadedChannels_.front());
}

// The source channels get their function before the computed channels are set up, since those may
// be told to work on computed data instead of raw samples.
void Session::showFunctions() {
  const FunctionChoice& choice = plan_.choice;
  if (choice.sourceFunction) {
    for (size_t i : plan_.only) {
      const int16_t source = int16_t(i + 1);
      if (!host_->showFunction(source, *choice.sourceFunction)) {
        throw ModuleFault("the module made no settings for the source function");
      }
      // A source channel is its own source and reads raw samples, so its function never takes its
      // own output as input.
      applyChoice(source, source, false);
    }
  }
  for (size_t i : plan_.only) {
    const int16_t channel = computedChannel(i);
    if (!host_->showFunction(channel, choice.function)) {
      throw ModuleFault("the module made no settings for channel " + std::to_string(channel));
    }
    applyChoice(channel, int16_t(i + 1), choice.computedData);
  }
}

// The function must already be shown on the channel, as its settings are changed here and the
// shown function is asked for its facts.
void Session::applyChoice(int16_t channel, int16_t source, bool computedData) {
  const FunctionChoice& choice = plan_.choice;
  hostkit::Host& host = *host_;
  host.applySetting(channel, kSetSource, source);
  if (choice.windowSeconds) host.applySetting(channel, kSetCustomSeconds, *choice.windowSeconds);
  // An explicit window choice wins over the one implied by a length; a length alone selects the
  // custom window, and with neither the module's own window stays. computedReach follows the same
  // precedence.
  if (choice.windowChoice) {
    host.applySetting(channel, kSetWindowChoice, *choice.windowChoice);
  } else if (choice.windowSeconds) {
    host.applySetting(channel, kSetWindowChoice, kWindowChoiceCustom);
  }
  host.applySetting(channel, kSetBlockMode, !choice.movingWindow);
  host.applySetting(channel, kSetUseComputed, computedData);
  // Only functions that take an output kind are given one.
  if (hostkit::FactsOf(host.document().shown(channel)->function).takesOutputKind) {
    host.applySetting(channel, kSetOutputKind, int16_t(choice.power ? 1 : 0));
  }
}

RecordingChannel Session::computedDescription(int16_t channel) {
  RecordingChannel description;
  description.label = host_->sourceTitle(channel);
  // The unit is read from the first block of the first loaded stretch and stands for the whole
  // channel.
  description.unit = PlainUnitText(host_->units(channel, stretchBlocks_.front().front()));
  description.rate = rate_;
  return description;
}

void Session::showInPlace(int16_t channel, int16_t block, std::span<float> stored) {
  const UnitsInfo units = host_->units(channel, block);
  // The values are overwritten, so a block may pass through here only once between computing and
  // forgetting; a second pass would scale it again. Without valid units the stored values stay as
  // they are.
  if (units.valid) ShowValues(stored, units.scale, units.offset);
}

// The first breach is quoted and the others are counted, so three breaches end in "(and 2 more)".
// The list is not emptied here.
void Session::checkContract() {
  const std::vector<std::string>& breaches = host_->breaches();
  if (breaches.empty()) return;
  throw ModuleFault("the module broke its side of the contract: " + breaches.front() +
                    (breaches.size() > 1 ? " (and " + std::to_string(breaches.size() - 1) + " more)"
                                         : std::string()));
}

RecordingLayout Session::outputLayout(bool withLoaded) const {
  const RecordingLayout& layout = source_.layout();
  RecordingLayout result;
  result.identity = layout.identity;
  if (withLoaded) {
    for (size_t channel : loadedChannels_) result.channels.push_back(layout.channels[channel]);
  }
  // The computed channels follow the loaded ones, the order in which computeRecorded and sample
  // line up their spans.
  result.channels.insert(result.channels.end(), computedChannels_.begin(), computedChannels_.end());
  for (size_t s : loadedStretches_) {
    result.stretches.push_back({layout.stretches[s].onset,
                                std::vector<int64_t>(result.channels.size(), stretchLength(s))});
  }
  return result;
}

// Here s is a place in loadedStretches_, translated to the recording's stretch number for the
// read.
std::vector<std::vector<float>> Session::readLoaded(size_t s, int64_t first, int64_t length) {
  std::vector<std::vector<float>> columns;
  for (size_t channel : loadedChannels_) {
    columns.emplace_back(size_t(length));
    source_.read(loadedStretches_[s], channel, first, columns.back());
  }
  return columns;
}

// For each block all the channels are computed, then appended together, then forgotten, so only a
// bounded part of the results is held at a time.
void Session::computeRecorded(RecordingSink& out, bool withLoaded) {
  hostkit::Host& host = *host_;
  hostkit::Document& document = host.document();
  host.knobs().alignTrailing = plan_.choice.trailing;
  if (plan_.choice.computedData) host.knobs().computedReach = computedReach();
  size_t total = 0;
  // A step is one channel of one block: 5 blocks and 3 computed channels make 15 steps.
  for (const auto& blocks : stretchBlocks_) total += blocks.size() * plan_.only.size();
  size_t done = 0;
  try {
    for (size_t s = 0; s < stretchBlocks_.size(); ++s) {
      for (int16_t block : stretchBlocks_[s]) {
        const size_t length = size_t(document.blockLength(block));
        // The loaded channels are copied, as the next entry call may give their blocks back;
        // the computed channels are shown in place in the host's output blocks, which stay
        // until they are forgotten after the sink has them.
        std::vector<std::vector<float>> loaded;
        if (withLoaded) {
          for (size_t c = 0; c < loadedChannels_.size(); ++c) {
            const Handle data = document.rawData(int16_t(c + 1), block);
            // A failed read is asked about before the handle is followed, so no samples are copied
            // from a block that could not be read.
            if (std::optional<std::string> failure = document.takeReadFailure()) {
              throw CliError(*failure);
            }
            const float* samples = reinterpret_cast<const float*>(*data);
            loaded.emplace_back(samples, samples + length);
          }
        }
        std::vector<std::span<const float>> spans = Spans(loaded);
        for (size_t n = 0; n < plan_.only.size(); ++n) {
          const int16_t channel = computedChannel(plan_.only[n]);
          progress_.advance("computing " + computedChannels_[n].label, done, total);
          const std::span<float> stored = host.computedInPlace(channel, block);
          // The order of the checks decides which error is told: a stop by the user comes before
          // any fault of the module, and a recorded breach before the plainer report of missing
          // output.
          StopIfAborted();
          checkContract();
          if (stored.size() != length) {
            throw ModuleFault("the module gave no output for block " + std::to_string(block));
          }
          showInPlace(channel, block, stored);
          spans.push_back(stored);
          ++done;
        }
        // The computed spans point into the host's blocks, which are forgotten on the next line,
        // so the sink must be done with them when append returns.
        out.append(s, spans);
        for (size_t i : plan_.only) host.forgetComputed(computedChannel(i), block);
        document.endCacheRow();
        StopIfAborted();
      }
      // The source functions' outputs of a finished stretch are read no more.
      if (plan_.choice.sourceFunction) {
        for (size_t i : plan_.only) {
          // This waits for the end of the stretch because a window can reach into neighbouring
          // blocks, whose source outputs must still be there.
          for (int16_t block : stretchBlocks_[s]) host.forgetComputed(int16_t(i + 1), block);
        }
      }
    }
  } catch (const hostkit::HostError& error) {
    // Host errors during a run count as the module's fault, whereas in start() those after loading
    // become a plain CliError.
    throw ModuleFault(error.what());
  }
  progress_.advance("computing", total, total);
}

// The samples beyond a block that the windows of its outputs can read: a window of n samples
// reaches at most 2n into the blocks around (block-wise windows shown trailing are one window
// late). The window is the one the settings give, or that of a new channel when they keep it;
// rounding is left room by one sample more.
int32_t Session::computedReach() const {
  const FunctionChoice& choice = plan_.choice;
  const int16_t windowChoice = choice.windowChoice.value_or(
      choice.windowSeconds ? kWindowChoiceCustom : kNewChannelWindowChoice);
  const double seconds =
      WindowSecondsFor(windowChoice, choice.windowSeconds.value_or(kNewChannelCustomSeconds));
  // A window of 0.25 s at 1000 Hz gives 2 * (250 + 1) = 502 samples.
  const double samples = 2 * (std::ceil(seconds * rate_) + 1);
  // The cap is applied while the value is still a double, as converting one beyond the 32-bit
  // range is undefined.
  return int32_t(std::min<double>(samples, std::numeric_limits<int32_t>::max()));
}

void Session::sample(const RunLengths& runs, RecordingSink& out, bool withLoaded) {
  if (runs.fixed < 0 || runs.fixed > kMaxBlockLength) {
    throw CliError("--run-length " + std::to_string(runs.fixed) + " is outside 1..32767");
  }
  hostkit::Host& host = *host_;
  // The buffer holds at least one whole run: a fixed length of 5000 gives 5000, while 0 or 300
  // gives 1000.
  const int32_t bufferLength = std::max(kSamplingBuffer, runs.fixed);
  // The fixed seed makes the varying lengths repeat from call to call; the generator sits outside
  // the stretch loop, so the sequence carries on from one stretch to the next.
  std::minstd_rand lengths(20240611);
  std::uniform_int_distribution<int32_t> varying(1, kLongestVaryingRun);

  size_t total = 0;
  for (size_t s = 0; s < loadedStretches_.size(); ++s) total += size_t(stretchLength(s));
  size_t done = 0;
  try {
    // The cast loses nothing, as the run length was limited above and the default buffer is
    // smaller than that limit.
    hostkit::Sampler sampler(host, int16_t(bufferLength));
    for (size_t s = 0; s < loadedStretches_.size(); ++s) {
      const size_t length = size_t(stretchLength(s));
      // The computed channels are shown in the units of the stretch's first block.
      std::vector<UnitsInfo> units;
      for (size_t i : plan_.only) {
        units.push_back(host.units(computedChannel(i), stretchBlocks_[s].front()));
      }
      sampler.start(1.0 / rate_);
      // Sampling is stopped however the stretch ends, so that the rings are given back.
      struct StopGuard {
        hostkit::Sampler& sampler;
        // An exception leaving a destructor would end the process, so errors from stopping are
        // swallowed; breaches recorded meanwhile are still found by the check after the loop.
        ~StopGuard() {
          try {
            sampler.stop();
          } catch (...) {
          }
        }
      } guard{sampler};
      for (size_t at = 0; at < length;) {
        // The last run is cut to what is left: 1000 samples in fixed runs of 300 go as 300, 300,
        // 300 and 100.
        const size_t run =
            std::min(length - at, size_t(runs.fixed ? runs.fixed : varying(lengths)));
        std::vector<std::vector<float>> columns = readLoaded(s, int64_t(at), int64_t(run));
        sampler.run(columns);
        // The sampler needs the loaded samples in any case, so they are dropped only after the run
        // has used them.
        if (!withLoaded) columns.clear();
        for (size_t n = 0; n < plan_.only.size(); ++n) {
          std::vector<float> values = sampler.takeOutput(computedChannel(plan_.only[n]));
          if (units[n].valid) ShowValues(values, units[n].scale, units[n].offset);
          columns.push_back(std::move(values));
        }
        at += run;
        done += run;
        progress_.advance("sampling", done, total);
        StopIfAborted();
        checkContract();
        const std::vector<std::span<const float>> spans = Spans(columns);
        out.append(s, spans);
      }
    }
  } catch (const hostkit::HostError& error) {
    throw ModuleFault(error.what());
  }
  // The guard stops the last stretch after the loop's own check, so breaches made while stopping
  // are caught here.
  checkContract();
}

Recording Session::computeRecorded() {
  // The collector's layout leaves out the loaded channels, matching the default of withLoaded in
  // the call below; the two must agree.
  CollectingSink collector(outputLayout(false));
  computeRecorded(collector);
  return collector.take();
}

Recording Session::sample(const RunLengths& runs) {
  CollectingSink collector(outputLayout(false));
  sample(runs, collector);
  return collector.take();
}

// The samples come straight from the recording source, not through the document, so the plan's
// offsets are not applied to them.
Recording Session::loaded() {
  const RecordingLayout& layout = source_.layout();
  Recording result;
  result.identity = layout.identity;
  for (size_t channel : loadedChannels_) result.channels.push_back(layout.channels[channel]);
  for (size_t s = 0; s < loadedStretches_.size(); ++s) {
    result.stretches.push_back(
        {layout.stretches[loadedStretches_[s]].onset, readLoaded(s, 0, stretchLength(s))});
  }
  return result;
}

double Session::secondsInModule() const {
  return host_->secondsInEntries();
}

}  // namespace modhost
