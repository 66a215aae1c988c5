// The host's document: channels, blocks cut from stretches of contiguous recording, positions
// across the document, and block -1, the block about to be sampled. Each stretch's samples
// come from a provider when the module fetches a block; the decoded blocks are toolbox
// handles in a cache of bounded size that the document owns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "abi/records.h"
#include "abi/types.h"
#include "hostkit/function.h"
#include "hostkit/raw_block_cache.h"
#include "hostkit/sample_provider.h"

namespace hostkit {

// A ScalingInfo that shows stored values as stored * scale + offset in unitText (UTF-8).
ScalingInfo MakeScaling(double offset, double scale, const std::string& unitText,
                        double secondScale = 1.0);
// A ChannelInfo with its two doubles: the full-scale range and the gain.
ChannelInfo MakeChannelInfo(double range, double gain);

// The first 46 bytes of a scaling record, which are its units.
UnitsInfo UnitsOf(const ScalingInfo& scaling);

class Document {
 public:
  static constexpr int kMaxChannels = 32;
  static constexpr int kMaxBlocks = 32767;
  // Decoded raw blocks kept between entry calls, in bytes.
  static constexpr size_t kDefaultCacheBytes = size_t(16) << 20;

  // A channel that shows a function of the module, with the settings handle it made.
  struct Shown {
    Function function;
    Handle settings;
  };

  Document();
  ~Document();
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  // Building. Texts are UTF-8; every failure throws HostError and changes nothing.

  // Adds a channel (title defaults to the name) and answers its number, from 1.
  int16_t addChannel(const std::string& name, const std::string& title = {});
  // The scaling and channel information of a channel in blocks added from now on and in
  // block -1 (where setScaling and setChannelInfo may override them afterwards).
  void setDefaultScaling(int16_t channel, const ScalingInfo& scaling);
  void setDefaultChannelInfo(int16_t channel, const ChannelInfo& info);
  // The scaling or channel information of one block (or block -1).
  void setScaling(int16_t channel, int16_t block, const ScalingInfo& scaling);
  void setChannelInfo(int16_t channel, int16_t block, const ChannelInfo& info);

  // Adds a stretch of contiguous recording after a gap: samples[i] holds channel i + 1 (a
  // missing or empty list: the channel has no data there; the others are of one length),
  // cut into blocks of blockLength (the last one may be shorter). Answers the first block's
  // number.
  int16_t addStretch(double sampleInterval, const std::vector<std::vector<float>>& samples,
                     int32_t blockLength = kMaxBlockLength);
  // The same for a stretch of `length` samples whose channels come from a provider.
  int16_t addStretch(double sampleInterval, int64_t length,
                     std::unique_ptr<SampleProvider> provider,
                     int32_t blockLength = kMaxBlockLength);

  // Sets up block -1 with the sample interval of the coming sampling.
  void setSamplingBlock(double sampleInterval);
  // The sample interval that a block (or block -1) reports from now on, whatever it is: also
  // one that no recording has (0, negative, not a number, infinite), for what a module makes
  // of such a block.
  void setSampleInterval(int16_t block, double sampleInterval);

  // Queries. Channel numbers are valid from 1 to channelCount(), blocks from 1 to
  // blockCount(), and block -1 where it says so.

  int16_t channelCount() const { return static_cast<int16_t>(channels_.size()); }
  int16_t blockCount() const { return static_cast<int16_t>(blocks_.size()); }
  bool validChannel(int32_t channel) const { return channel >= 1 && channel <= channelCount(); }
  bool validBlock(int32_t block) const { return block >= 1 && block <= blockCount(); }

  // MacRoman bytes of a channel's name and title; empty for an unknown channel.
  std::string name(int32_t channel) const;
  std::string title(int32_t channel) const;

  // Samples in a block; 0 for an unknown block.
  int32_t blockLength(int32_t block) const;
  // Position of a block's sample 0 (the lengths of the blocks before it summed); -1 for an
  // unknown block.
  int32_t blockStart(int32_t block) const;
  // The block and the offset in it of a position; none outside the document.
  std::optional<BlockPosition> positionToBlock(int32_t position) const;
  // First and last position, inclusive, of the stretch that holds a position.
  std::optional<std::pair<int32_t, int32_t>> range(int32_t position) const;
  // The blocks of the stretch that holds a block, in order; empty for an unknown block.
  std::vector<int16_t> stretchBlocks(int32_t block) const;
  int32_t totalLength() const;

  // 1 for a recorded block and for block -1 once set up, 0 otherwise.
  int16_t blockStatus(int32_t block) const;
  // Recorded blocks and block -1 once set up.
  std::optional<BlockInfo> blockInfo(int32_t block) const;

  // Whether a channel has raw samples in a block.
  bool hasRawData(int32_t channel, int32_t block) const;
  // The raw samples of a channel in a block (a handle of floats), decoded now unless cached;
  // null when it has none or they cannot be had (readFailure() then says why). The handle
  // stays valid until trimCache().
  Handle rawData(int32_t channel, int32_t block);
  // The handle of a block already decoded, or null; it counts as no read.
  Handle decodedRawData(int32_t channel, int32_t block) const;
  // Gives back decoded blocks beyond the cache's size (between entry calls).
  void trimCache() { cache_.trim(); }
  // Ends a row of blocks (see RawBlockCache::endRow), between entry calls.
  void endCacheRow() { cache_.endRow(); }
  void setCacheLimit(size_t bytes) { cache_.setLimit(bytes); }
  size_t cachedBytes() const { return cache_.bytes(); }
  // Why the first raw block that could not be had was not had; taking it forgets it.
  std::optional<std::string> takeReadFailure();
  // For a recorded block, or block -1 once set up; none for an unknown channel or block.
  std::optional<ScalingInfo> scaling(int32_t channel, int32_t block) const;
  std::optional<UnitsInfo> units(int32_t channel, int32_t block) const;
  std::optional<ChannelInfo> channelInfo(int32_t channel, int32_t block) const;

  // Which function a channel shows. The settings handle is the host's; the document only
  // records it.
  void setShown(int16_t channel, const Shown& shown);
  const std::optional<Shown>& shown(int32_t channel) const;
  std::vector<int16_t> functionChannels() const;

  // Counts every change of samples, blocks, scaling or channel information, so that
  // computed results can tell they are stale.
  uint64_t revision() const { return revision_; }

 private:
  struct ChannelBlock {
    ScalingInfo scaling{};
    ChannelInfo info{};
  };
  struct Block {
    int32_t start = 0;
    int32_t length = 0;
    int64_t first = 0;  // position of sample 0 in its stretch
    double sampleInterval = 0;
    int stretch = 0;
    std::vector<ChannelBlock> channels;  // one per channel
  };
  struct Channel {
    std::string name;
    std::string title;
    ScalingInfo defaultScaling;
    ChannelInfo defaultInfo;
    std::optional<Shown> shown;
  };

  const Block* findBlock(int32_t block) const;
  Block* findBlock(int32_t block);
  // The numbers of the first and the last block of the stretch that holds a known block.
  std::pair<int32_t, int32_t> stretchEnds(int32_t block) const;
  const Channel& channel(int32_t number) const { return channels_[number - 1]; }
  void requireChannel(int32_t channel) const;
  Block* requireBlock(int32_t block);
  ChannelBlock freshChannelBlock(const Channel& channel) const;
  static void CheckStretchShape(double sampleInterval, int32_t blockLength);

  std::vector<Channel> channels_;
  std::vector<Block> blocks_;
  std::vector<std::unique_ptr<SampleProvider>> stretches_;  // one per stretch
  RawBlockCache cache_{kDefaultCacheBytes};
  std::optional<std::string> readFailure_;
  Block samplingBlock_;
  bool samplingSetUp_ = false;
  uint64_t revision_ = 0;
};

}  // namespace hostkit
