// Computed data and answers of function channels, worked out before the entry calls that
// need them, so that entry calls never nest. A cycle of channels gives no data.
#include "hostkit/error.h"
#include "hostkit/host.h"

namespace hostkit {

// Hands the channel's output handles to the spares for reuse and leaves its answers in place. Both
// callers then drop the whole cache entry, so the answers go with it.
void Host::disposeCache(FunctionCache& cache) {
  for (auto& [block, output] : cache.outputs) outputSpares_.give(output);
  cache.outputs.clear();
}

// Drops the output of one block but keeps the channel's answers and its recorded reads. It does
// nothing when that block was not computed.
void Host::forgetComputed(int16_t channel, int16_t block) {
  auto cache = caches_.find(channel);
  if (cache == caches_.end()) return;
  auto output = cache->second.outputs.find(block);
  if (output == cache->second.outputs.end()) return;
  outputSpares_.give(output->second);
  cache->second.outputs.erase(output);
}

// Every cached output and answer belongs to one document revision, so a changed revision empties
// the lot. Handles and answer pointers taken from the caches earlier must not be used after this
// call.
void Host::dropStaleCaches() {
  if (document_.revision() == cachedRevision_) return;
  for (auto& [channel, cache] : caches_) disposeCache(cache);
  caches_.clear();
  cachedRevision_ = document_.revision();
}

void Host::invalidate(int16_t channel) {
  // Counted even when nothing is cached: a computation of this channel that is still running
  // compares the count afterwards and throws its result away.
  ++generations_[channel];
  auto found = caches_.find(channel);
  if (found != caches_.end()) {
    disposeCache(found->second);
    caches_.erase(found);
  }
  // The readers are collected first because the recursive calls erase from caches_, which must not
  // happen while it is being walked.
  std::vector<int16_t> readers;
  for (const auto& [reader, cache] : caches_) {
    if (cache.reads.count(channel)) readers.push_back(reader);
  }
  // The recursion ends even when channels read each other, because each call has already erased
  // its own entry and so is not found as a reader again.
  for (int16_t reader : readers) invalidate(reader);
}

// Asks the channel which other function channels it reads, then gets their answers, and with
// withData their outputs too, into the caches before the channel itself is called.
void Host::prepareReads(int16_t channel, int16_t block, bool withData) {
  std::set<int16_t> reads;
  for (int16_t other : document_.functionChannels()) {
    if (other != channel && usesChannel(channel, other, kDataComputed)) reads.insert(other);
  }
  // invalidate() follows this record to find the readers of a changed channel. The loop below
  // walks the local copy, so nested calls may change caches_ meanwhile.
  caches_[channel].reads = reads;
  for (int16_t other : reads) {
    // A source that is itself being prepared closes a cycle, as when 1 reads 2 and 2 reads 1, so
    // it is passed over.
    if (preparing_.count(other)) continue;
    ensureAnswers(other, block);
    if (!withData) continue;
    for (int16_t stretchBlock : document_.stretchBlocks(block)) {
      if (withinReach(block, stretchBlock)) {
        ensureComputed(other, stretchBlock);
      } else {
        // An output out of reach is dropped even if an earlier call computed it. Otherwise a read
        // of it would succeed or fail depending on what happened to be asked before.
        forgetComputed(other, stretchBlock);
      }
    }
  }
}

// Whether a window of a sample of `block` can reach into block `other` of its stretch.
bool Host::withinReach(int16_t block, int16_t other) const {
  const int32_t reach = knobs_.computedReach;
  // A reach of zero or less means no limit: the whole stretch is computed.
  if (reach <= 0) return true;
  const int64_t begin = document_.blockStart(block);
  const int64_t end = begin + document_.blockLength(block);
  const int64_t otherBegin = document_.blockStart(other);
  const int64_t otherEnd = otherBegin + document_.blockLength(other);
  // Both ranges exclude their end. For a block over samples 1000 to 2000 and a reach of 100, a
  // later block must start at 2099 or before, and an earlier one must end at 901 or after.
  return otherBegin < end + reach && otherEnd > begin - reach;
}

// Notes the first read of an output that the limited reach left out. Only the first is kept, and
// ensureComputed() turns it into an error once the entry call has returned. Reads of a channel
// under preparation are not noted, since a cycle is meant to give no data.
void Host::missedComputed(int16_t channel, int16_t block) {
  if (knobs_.computedReach > 0 && document_.shown(channel) && !preparing_.count(channel) &&
      document_.validBlock(block) && !beyondReach_) {
    beyondReach_ = {channel, block};
  }
}

// The cache keeps the returned handle, so callers must not dispose of it. The result is null for
// an invalid block, for a channel already under preparation and when the settings changed during
// the call; other failures throw.
Handle Host::ensureComputed(int16_t channel, int16_t block) {
  if (Handle cached = cachedOutput(channel, block)) return cached;
  if (!document_.validBlock(block) || preparing_.count(channel)) return nullptr;
  Handle settings = requireShown(channel).settings;
  uint64_t generation = generations_[channel];
  preparing_.insert(channel);
  Handle output = nullptr;
  try {
    prepareReads(channel, block, true);
    int32_t length = document_.blockLength(block);
    output = outputSpares_.takeCleared(length * static_cast<int32_t>(sizeof(float)));
    if (output == nullptr) {
      throw HostError("out of memory for the output of channel " + std::to_string(channel) +
                      ", block " + std::to_string(block));
    }
    SelectorParams params{};
    params.computeRecorded = {settings,
                              document_.rawData(channel, block),
                              output,
                              0,
                              block,
                              0,
                              static_cast<int16_t>(length),
                              static_cast<uint8_t>(knobs_.alignTrailing ? 1 : 0)};
    // Reset only after the sources are prepared, so that the check below sees just the misses of
    // this channel's own call.
    beyondReach_.reset();
    callChannel(channel, kSelComputeRecorded, params);
  } catch (...) {
    // The mark must go on failure too, or later requests would take the channel for part of a
    // cycle and get nothing.
    preparing_.erase(channel);
    outputSpares_.give(output);
    throw;
  }
  preparing_.erase(channel);
  if (beyondReach_) {
    const auto [source, missed] = *beyondReach_;
    beyondReach_.reset();
    outputSpares_.give(output);
    throw HostError("channel " + std::to_string(channel) + " read the computed data of channel " +
                    std::to_string(source) + " in block " + std::to_string(missed) +
                    ", beyond the " + std::to_string(knobs_.computedReach) +
                    " samples around block " + std::to_string(block) + " that were computed");
  }
  // Settings that changed during the call make the output stale: it is not kept.
  if (generations_[channel] != generation) {
    outputSpares_.give(output);
    return nullptr;
  }
  caches_[channel].outputs[block] = output;
  return output;
}

// Works like ensureComputed() for the answers. The pointer leads into the cache, so it lasts only
// until the channel is invalidated or the caches are dropped.
const FunctionAnswers* Host::ensureAnswers(int16_t channel, int16_t block) {
  if (const FunctionAnswers* cached = cachedAnswers(channel, block)) return cached;
  if (preparing_.count(channel)) return nullptr;
  uint64_t generation = generations_[channel];
  preparing_.insert(channel);
  FunctionAnswers answers;
  try {
    // Answers need only the answers of the sources, so no samples are computed for them.
    prepareReads(channel, block, false);
    answers = askAnswers(channel, block);
  } catch (...) {
    preparing_.erase(channel);
    throw;
  }
  preparing_.erase(channel);
  if (generations_[channel] != generation) return nullptr;
  return &(caches_[channel].answers[block] = answers);
}

// Makes three entry calls, each with freshly cleared parameters so that nothing carries over from
// the one before. Info and units start from the document's own values, which stand wherever the
// function writes nothing.
FunctionAnswers Host::askAnswers(int16_t channel, int16_t block) {
  Handle settings = requireShown(channel).settings;
  FunctionAnswers answers;
  SelectorParams params{};
  params.hasData = {settings, block, 0};
  // Only the low byte is the truth value: 0x0100 counts as no data, 0x0001 as data.
  answers.hasData = (callChannel(channel, kSelHasData, params) & 0xFF) != 0;

  params = SelectorParams{};
  params.channelInfo.settings = settings;
  params.channelInfo.block = block;
  params.channelInfo.info = document_.channelInfo(channel, block).value_or(ChannelInfo{});
  callChannel(channel, kSelChannelInfo, params);
  answers.info = params.channelInfo.info;

  // Units are written through a pointer straight into the answers, whereas the channel info above
  // has to be copied back out of the parameters.
  answers.units = document_.units(channel, block).value_or(UnitsInfo{});
  params = SelectorParams{};
  params.units = {settings, block, 0, 0, &answers.units};
  callChannel(channel, kSelUnits, params);
  return answers;
}

}  // namespace hostkit
