/*
 * Keeps channels and blocks, both numbered from 1. addStretch cuts a run of samples into
 * consecutive blocks and keeps the run's provider; rawData later reads one block through that
 * provider and caches the result. Each block, and the separate sampling block, carries one scaling
 * and one info entry per channel, so addChannel extends them all. Edits throw HostError on bad
 * input, while lookups answer null, zero, -1 or nothing. Edits other than setShown raise
 * revision_.
 */
#include "hostkit/document.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "hostkit/error.h"
#include "toolbox/text.h"

namespace hostkit {

namespace {

// A length-prefixed copy of text into a fixed field of fieldSize bytes.
void WriteShortText(uint8_t* field, size_t fieldSize, const std::string& macRoman) {
  // One byte of the field holds the length, so at most fieldSize - 1 characters fit and a longer
  // text is cut. fieldSize must be 1 to 256, or the subtraction wraps or the length overflows its
  // byte.
  size_t length = std::min(macRoman.size(), fieldSize - 1);
  field[0] = static_cast<uint8_t>(length);
  std::memcpy(field + 1, macRoman.data(), length);
}

std::string ToMacRoman(const std::string& utf8, const char* what) {
  try {
    return Utf8ToMacRoman(utf8);
  } catch (const std::invalid_argument& bad) {
    throw HostError(std::string(what) + " \"" + utf8 + "\": " + bad.what());
  }
}

}  // namespace

ScalingInfo MakeScaling(double offset, double scale, const std::string& unitText,
                        double secondScale) {
  ScalingInfo scaling{};
  scaling.offset = offset;
  scaling.scale = scale;
  // The module writes at most 25 characters into the field; the host keeps to that too.
  std::string text = ToMacRoman(unitText, "unit text");
  // Counted after conversion, so an accented letter that takes two UTF-8 bytes counts as one
  // character.
  if (text.size() > 25) throw HostError("unit text \"" + unitText + "\" is over 25 characters");
  WriteShortText(scaling.unitText, sizeof scaling.unitText, text);
  scaling.valid = 1;
  scaling.secondScale = secondScale;
  return scaling;
}

ChannelInfo MakeChannelInfo(double range, double gain) {
  ChannelInfo info{};
  info.range = range;
  info.gain = gain;
  return info;
}

// UnitsInfo matches the leading part of ScalingInfo, up to hostReserved, so a byte copy is enough.
// The static_assert stops the build if a layout change makes the two sizes disagree.
UnitsInfo UnitsOf(const ScalingInfo& scaling) {
  UnitsInfo units;
  static_assert(sizeof(UnitsInfo) == offsetof(ScalingInfo, hostReserved));
  std::memcpy(&units, &scaling, sizeof units);
  return units;
}

Document::Document() = default;

Document::~Document() = default;

int16_t Document::addChannel(const std::string& name, const std::string& title) {
  if (channels_.size() >= kMaxChannels) {
    throw HostError("cannot add channel \"" + name + "\": a document holds at most 32 channels");
  }
  // The channel is built and checked before anything is stored, so a name that cannot be converted
  // or is too long leaves the document as it was.
  Channel added;
  added.name = ToMacRoman(name, "channel name");
  added.title = title.empty() ? added.name : ToMacRoman(title, "channel title");
  if (added.name.size() > 255 || added.title.size() > 255) {
    throw HostError("channel name or title \"" + name + "\" is over 255 characters");
  }
  added.defaultScaling = MakeScaling(0.0, 1.0, "V");
  added.defaultInfo = MakeChannelInfo(10.0, 1.0);
  channels_.push_back(added);
  // Setters and lookups index a block's entries by channel number - 1 after checking only that the
  // channel exists, so blocks already present need an entry for the new channel too.
  for (Block& block : blocks_) block.channels.push_back(freshChannelBlock(added));
  samplingBlock_.channels.push_back(freshChannelBlock(added));
  ++revision_;
  return channelCount();
}

// Changes what later blocks start with, and the sampling block at once. Blocks already in the
// document keep their scaling; setScaling changes those.
void Document::setDefaultScaling(int16_t number, const ScalingInfo& scaling) {
  requireChannel(number);
  channels_[number - 1].defaultScaling = scaling;
  samplingBlock_.channels[number - 1].scaling = scaling;
  ++revision_;
}

void Document::setDefaultChannelInfo(int16_t number, const ChannelInfo& info) {
  requireChannel(number);
  channels_[number - 1].defaultInfo = info;
  samplingBlock_.channels[number - 1].info = info;
  ++revision_;
}

void Document::setScaling(int16_t number, int16_t block, const ScalingInfo& scaling) {
  requireChannel(number);
  requireBlock(block)->channels[number - 1].scaling = scaling;
  ++revision_;
}

void Document::setChannelInfo(int16_t number, int16_t block, const ChannelInfo& info) {
  requireChannel(number);
  requireBlock(block)->channels[number - 1].info = info;
  ++revision_;
}

int16_t Document::addStretch(double sampleInterval, const std::vector<std::vector<float>>& samples,
                             int32_t blockLength) {
  CheckStretchShape(sampleInterval, blockLength);
  if (samples.size() > channels_.size()) {
    throw HostError("a stretch of " + std::to_string(samples.size()) +
                    " channels for a document of " + std::to_string(channels_.size()));
  }
  size_t length = 0;
  for (const std::vector<float>& channelSamples : samples) {
    // An empty channel has no samples in this stretch and takes no part in the length check. If
    // all are empty, length stays 0 and the other overload throws.
    if (channelSamples.empty()) continue;
    if (length != 0 && channelSamples.size() != length) {
      throw HostError("the channels of a stretch differ in length (" + std::to_string(length) +
                      " and " + std::to_string(channelSamples.size()) + " samples)");
    }
    length = channelSamples.size();
  }
  return addStretch(sampleInterval, int64_t(length), MemorySamples(samples), blockLength);
}

int16_t Document::addStretch(double sampleInterval, int64_t length,
                             std::unique_ptr<SampleProvider> provider, int32_t blockLength) {
  CheckStretchShape(sampleInterval, blockLength);
  if (length <= 0) throw HostError("a stretch needs at least one sample");
  if (!provider) throw HostError("a stretch needs a provider of its samples");
  // Rounds up, so the last block may be short: 100000 samples at block length 32767 give 132766 /
  // 32767 = 4 blocks, three full ones and one of 1699. The limits below are tested in 64 bits,
  // before anything is narrowed.
  const int64_t newBlocks = (length + blockLength - 1) / blockLength;
  if (int64_t(blocks_.size()) + newBlocks > kMaxBlocks) {
    throw HostError("a document holds at most 32767 blocks");
  }
  if (int64_t(totalLength()) + length > int64_t(std::numeric_limits<int32_t>::max())) {
    throw HostError("a document holds at most 2147483647 samples");
  }

  const int16_t firstBlock = static_cast<int16_t>(blocks_.size() + 1);
  int32_t start = totalLength();
  std::vector<Block> added;
  added.reserve(size_t(newBlocks));
  for (int64_t first = 0; first < length; first += blockLength) {
    Block block;
    // start counts from the beginning of the document, first from the beginning of the stretch;
    // rawData passes first to the provider.
    block.start = start;
    block.length = static_cast<int32_t>(std::min<int64_t>(blockLength, length - first));
    block.first = first;
    block.sampleInterval = sampleInterval;
    // The provider is pushed only after this loop, so the present size of stretches_ is the index
    // it will get.
    block.stretch = int(stretches_.size());
    for (const Channel& channel : channels_) block.channels.push_back(freshChannelBlock(channel));
    start += block.length;
    added.push_back(std::move(block));
  }
  stretches_.push_back(std::move(provider));
  blocks_.insert(blocks_.end(), std::make_move_iterator(added.begin()),
                 std::make_move_iterator(added.end()));
  ++revision_;
  return firstBlock;
}

void Document::setSamplingBlock(double sampleInterval) {
  // Written as a negation so that NaN, which fails every ordering comparison, is refused too;
  // isfinite refuses infinity.
  if (!(sampleInterval > 0) || !std::isfinite(sampleInterval)) {
    throw HostError("sampling needs a positive sample interval, not " +
                    std::to_string(sampleInterval));
  }
  samplingBlock_.sampleInterval = sampleInterval;
  samplingSetUp_ = true;
  ++revision_;
}

void Document::setSampleInterval(int16_t block, double sampleInterval) {
  requireBlock(block)->sampleInterval = sampleInterval;
  ++revision_;
}

std::string Document::name(int32_t number) const {
  return validChannel(number) ? channel(number).name : std::string();
}

std::string Document::title(int32_t number) const {
  return validChannel(number) ? channel(number).title : std::string();
}

int32_t Document::blockLength(int32_t block) const {
  return validBlock(block) ? blocks_[block - 1].length : 0;
}

int32_t Document::blockStart(int32_t block) const {
  // An unknown block answers -1 rather than 0, since 0 is where the first block starts.
  return validBlock(block) ? blocks_[block - 1].start : -1;
}

int32_t Document::totalLength() const {
  return blocks_.empty() ? 0 : blocks_.back().start + blocks_.back().length;
}

std::optional<BlockPosition> Document::positionToBlock(int32_t position) const {
  if (position < 0 || position >= totalLength()) return std::nullopt;
  // Finds the first block that starts after position; the one before it holds the position. With
  // blocks starting at 0, 100 and 200, position 150 stops at index 2, which is also the holder's
  // number counted from 1, and the offset is 50. The first block starts at 0, so the range check
  // above ensures that there is a block before it.
  auto after = std::upper_bound(blocks_.begin(), blocks_.end(), position,
                                [](int32_t p, const Block& block) { return p < block.start; });
  const Block& holder = *(after - 1);
  return BlockPosition{static_cast<int16_t>(after - blocks_.begin()),
                       static_cast<int16_t>(position - holder.start)};
}

// The first and last position of the whole stretch around position, both inclusive: with two
// stretches of 100 samples, position 150 gives 100 and 199.
std::optional<std::pair<int32_t, int32_t>> Document::range(int32_t position) const {
  std::optional<BlockPosition> place = positionToBlock(position);
  if (!place) return std::nullopt;
  const auto [first, last] = stretchEnds(place->block);
  const Block& lastBlock = blocks_[last - 1];
  return std::make_pair(blocks_[first - 1].start, lastBlock.start + lastBlock.length - 1);
}

// Answers the first and last block number of the stretch that block belongs to; block must be
// valid, as it is used as an index unchecked.
std::pair<int32_t, int32_t> Document::stretchEnds(int32_t block) const {
  // Stretches are added whole, one after another, so the blocks are in the order of theirs.
  struct ByStretch {
    bool operator()(const Block& b, int stretch) const { return b.stretch < stretch; }
    bool operator()(int stretch, const Block& b) const { return stretch < b.stretch; }
  };
  // With stretch indexes 0, 0, 1, 1, 1, block 4 finds from at index 2 and to at index 5, giving
  // blocks 3 to 5. Since to is one past the end, it already equals the last block's number counted
  // from 1.
  const auto [from, to] =
      std::equal_range(blocks_.begin(), blocks_.end(), blocks_[block - 1].stretch, ByStretch{});
  return {int32_t(from - blocks_.begin()) + 1, int32_t(to - blocks_.begin())};
}

std::vector<int16_t> Document::stretchBlocks(int32_t block) const {
  if (!validBlock(block)) return {};
  const auto [first, last] = stretchEnds(block);
  std::vector<int16_t> numbers;
  // The counter is 32 bits wide because last can be 32767, and an int16_t could not step past that
  // to end the loop.
  for (int32_t b = first; b <= last; ++b) numbers.push_back(static_cast<int16_t>(b));
  return numbers;
}

int16_t Document::blockStatus(int32_t block) const {
  return findBlock(block) ? 1 : 0;
}

std::optional<BlockInfo> Document::blockInfo(int32_t block) const {
  const Block* found = findBlock(block);
  if (!found) return std::nullopt;
  BlockInfo info{};
  info.sampleInterval = found->sampleInterval;
  return info;
}

bool Document::hasRawData(int32_t number, int32_t block) const {
  if (!validChannel(number) || !validBlock(block)) return false;
  return stretches_[blocks_[block - 1].stretch]->hasSamples(int16_t(number));
}

// Answers from the cache only: nothing is read, and the block's place in the order of use stays as
// it was.
Handle Document::decodedRawData(int32_t number, int32_t block) const {
  if (!validChannel(number) || !validBlock(block)) return nullptr;
  return cache_.peek({int16_t(number), int16_t(block)});
}

// Null means either that there are no samples or that getting them failed; only a failure leaves a
// message for takeReadFailure.
Handle Document::rawData(int32_t number, int32_t block) {
  if (!hasRawData(number, block)) return nullptr;
  const RawBlockCache::Key key{int16_t(number), int16_t(block)};
  if (Handle cached = cache_.find(key)) return cached;
  const Block& found = blocks_[block - 1];
  const size_t bytes = size_t(found.length) * sizeof(float);
  Handle data = cache_.blockHandle(bytes);
  std::string failure;
  if (data == nullptr) {
    failure = "out of memory";
  } else {
    try {
      stretches_[found.stretch]->read(
          int16_t(number), found.first,
          std::span<float>(reinterpret_cast<float*>(*data), size_t(found.length)));
    } catch (const std::exception& error) {
      failure = error.what();
    }
  }
  if (!failure.empty()) {
    // The handle has not been entered in the cache yet, so a later call for the same block tries
    // the read again.
    cache_.giveBack(data);
    // The first failure is kept until takeReadFailure collects it; later ones do not replace it.
    if (!readFailure_) {
      readFailure_ = "cannot have the samples of channel " + std::to_string(number) + ", block " +
                     std::to_string(block) + ": " + failure;
    }
    return nullptr;
  }
  cache_.insert(key, data, bytes);
  return data;
}

std::optional<std::string> Document::takeReadFailure() {
  // Taking the message also clears it, so that the next failure can be recorded.
  return std::exchange(readFailure_, std::nullopt);
}

std::optional<ScalingInfo> Document::scaling(int32_t number, int32_t block) const {
  const Block* found = findBlock(block);
  if (!found || !validChannel(number)) return std::nullopt;
  return found->channels[number - 1].scaling;
}

std::optional<UnitsInfo> Document::units(int32_t number, int32_t block) const {
  std::optional<ScalingInfo> found = scaling(number, block);
  if (!found) return std::nullopt;
  return UnitsOf(*found);
}

std::optional<ChannelInfo> Document::channelInfo(int32_t number, int32_t block) const {
  const Block* found = findBlock(block);
  if (!found || !validChannel(number)) return std::nullopt;
  return found->channels[number - 1].info;
}

void Document::setShown(int16_t number, const Shown& shown) {
  requireChannel(number);
  channels_[number - 1].shown = shown;
}

const std::optional<Document::Shown>& Document::shown(int32_t number) const {
  static const std::optional<Shown> kNone;
  return validChannel(number) ? channel(number).shown : kNone;
}

std::vector<int16_t> Document::functionChannels() const {
  std::vector<int16_t> numbers;
  for (int16_t c = 1; c <= channelCount(); ++c) {
    if (channel(c).shown) numbers.push_back(c);
  }
  return numbers;
}

const Document::Block* Document::findBlock(int32_t block) const {
  if (block == kSamplingBlock) return samplingSetUp_ ? &samplingBlock_ : nullptr;
  return validBlock(block) ? &blocks_[block - 1] : nullptr;
}

Document::Block* Document::findBlock(int32_t block) {
  return const_cast<Block*>(std::as_const(*this).findBlock(block));
}

void Document::requireChannel(int32_t number) const {
  if (!validChannel(number)) {
    throw HostError("channel " + std::to_string(number) + " is not in the document (it has " +
                    std::to_string(channelCount()) + ")");
  }
}

// Unlike findBlock, this hands out the sampling block even before setSamplingBlock, so its
// scaling, info and interval can be changed ahead of time. Such a change does not show it to the
// lookups, which wait for samplingSetUp_.
Document::Block* Document::requireBlock(int32_t block) {
  if (block == kSamplingBlock) return &samplingBlock_;
  if (!validBlock(block)) {
    throw HostError("block " + std::to_string(block) + " is not in the document (it has " +
                    std::to_string(blockCount()) + ")");
  }
  return &blocks_[block - 1];
}

void Document::CheckStretchShape(double sampleInterval, int32_t blockLength) {
  if (!(sampleInterval > 0) || !std::isfinite(sampleInterval)) {
    throw HostError("a stretch needs a positive sample interval, not " +
                    std::to_string(sampleInterval));
  }
  if (blockLength < 1 || blockLength > kMaxBlockLength) {
    throw HostError("block length " + std::to_string(blockLength) + " is outside 1..32767");
  }
}

Document::ChannelBlock Document::freshChannelBlock(const Channel& channel) const {
  ChannelBlock fresh;
  fresh.scaling = channel.defaultScaling;
  fresh.info = channel.defaultInfo;
  return fresh;
}

}  // namespace hostkit
