// The document: blocks cut from stretches, positions across them, ranges, block -1, and
// building errors that change nothing.
#include <gmock/gmock.h>

#include <cstring>

#include "fake_module.h"
#include "hostkit/document.h"
#include "toolbox/memory.h"

namespace hostkit_test {
namespace {

using hostkit::Document;
using hostkit::HostError;

// Each value is first plus the index, so a sample tells where it came from: Ramp(10, 100) holds
// 100 to 109, and 104 can only be its fifth sample.
std::vector<float> Ramp(int length, float first) {
  std::vector<float> samples(length);
  for (int i = 0; i < length; ++i) samples[i] = first + float(i);
  return samples;
}

// Takes the count from the handle's byte size and copies the samples out. It dereferences the
// handle, so a null one must be compared with nullptr instead of passed here.
std::vector<float> Samples(Handle data) {
  std::vector<float> samples(GetHandleSize(data) / sizeof(float));
  std::memcpy(samples.data(), *data, samples.size() * sizeof(float));
  return samples;
}

// Blocks 1 to 3 (4, 4, 2 samples) form the first stretch, block 4 (5 samples) the second.
class DocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    doc_.addChannel("EMG");
    doc_.addChannel("Force", "Grip force");
    // addStretch answers the number of the first block it made. Ten samples cut at 4 take three
    // blocks, so the next stretch begins at block 4.
    EXPECT_EQ(doc_.addStretch(0.001, {Ramp(10, 0), Ramp(10, 100)}, 4), 1);
    // The ramp starts at 10 because the first stretch covers positions 0 to 9, which makes every
    // sample of channel 1 equal its position in the document. Channel 2 is given nothing here.
    EXPECT_EQ(doc_.addStretch(0.002, {Ramp(5, 10)}), 4);
  }
  Document doc_;
};

TEST_F(DocumentTest, StretchesAreCutIntoBlocksLaidOneAfterAnother) {
  ASSERT_EQ(doc_.blockCount(), 4);
  // Each start is the sum of the lengths before it: 4, 4 + 4 = 8, 8 + 2 = 10. Blocks count from 1,
  // hence the index block - 1.
  const int32_t lengths[] = {4, 4, 2, 5}, starts[] = {0, 4, 8, 10};
  for (int16_t block = 1; block <= 4; ++block) {
    EXPECT_EQ(doc_.blockLength(block), lengths[block - 1]) << block;
    EXPECT_EQ(doc_.blockStart(block), starts[block - 1]) << block;
  }
  EXPECT_EQ(double(doc_.blockInfo(4)->sampleInterval), 0.002);
  EXPECT_THAT(Samples(doc_.rawData(1, 3)), ::testing::ElementsAre(8, 9));
  EXPECT_THAT(Samples(doc_.rawData(2, 2)), ::testing::ElementsAre(104, 105, 106, 107));
  EXPECT_EQ(doc_.rawData(2, 4), nullptr) << "channel 2 has no data in the second stretch";
  // The argument is a block number, not a stretch number: block 2, in the middle, still yields its
  // whole stretch.
  EXPECT_THAT(doc_.stretchBlocks(2), ::testing::ElementsAre(1, 2, 3));
  EXPECT_THAT(doc_.stretchBlocks(4), ::testing::ElementsAre(4));
  EXPECT_EQ(doc_.title(2), "Grip force");
  EXPECT_EQ(doc_.title(1), "EMG") << "the title defaults to the name";
}

// A row of blocks keeps what it read and gives back what it left behind: a block read in every
// row stays decoded, one left behind is decoded again only if asked for, and one above the
// row's reads of its channel stays for the row that reaches it.
TEST_F(DocumentTest, EndingARowGivesBackTheBlocksItLeftBehind) {
  // Looks without decoding; a lookup that decoded would make the checks for blocks given back
  // fail.
  auto decoded = [&](int16_t channel, int16_t block) {
    return doc_.decodedRawData(channel, block) != nullptr;
  };
  for (int16_t channel : {1, 2}) {
    ASSERT_NE(doc_.rawData(channel, 1), nullptr);
    ASSERT_NE(doc_.rawData(channel, 2), nullptr);
  }
  // Ends the row made of the reads since the last call, so the order of reads and calls decides
  // what stays.
  doc_.endCacheRow();
  EXPECT_TRUE(decoded(1, 1) && decoded(1, 2) && decoded(2, 1) && decoded(2, 2))
      << "the first row keeps everything it read";
  for (int16_t channel : {1, 2}) {
    ASSERT_NE(doc_.rawData(channel, 2), nullptr);
    ASSERT_NE(doc_.rawData(channel, 3), nullptr);
  }
  doc_.endCacheRow();
  EXPECT_FALSE(decoded(1, 1) || decoded(2, 1)) << "block 1 was not read in the second row";
  EXPECT_TRUE(decoded(1, 2) && decoded(1, 3) && decoded(2, 2) && decoded(2, 3));
  // Two channels of 4 + 2 floats each, 48 bytes in all.
  EXPECT_EQ(doc_.cachedBytes(), 2 * (4 + 2) * sizeof(float)) << "blocks 2 and 3 of each channel";
  // This is the third row's only read. It lies below blocks 2 and 3 of channel 1, which therefore
  // stay, while channel 2 goes unread and loses its blocks.
  EXPECT_THAT(Samples(doc_.rawData(1, 1)), ::testing::ElementsAre(0, 1, 2, 3))
      << "a block given back is decoded again";
  doc_.endCacheRow();
  EXPECT_TRUE(decoded(1, 1));
  EXPECT_TRUE(decoded(1, 2) && decoded(1, 3)) << "above the third row's block of channel 1";
  EXPECT_FALSE(decoded(2, 2) || decoded(2, 3)) << "channel 2 was not read in the third row";
  // Block 3 is still held from the second row; reading it alone puts blocks 1 and 2 behind the
  // row.
  ASSERT_NE(doc_.rawData(1, 3), nullptr);
  doc_.endCacheRow();
  EXPECT_FALSE(decoded(1, 1) || decoded(1, 2)) << "below the fourth row's block of channel 1";
  EXPECT_TRUE(decoded(1, 3));
}

TEST_F(DocumentTest, PositionsMapToBlocksAndStretches) {
  struct Case {
    int32_t position;
    int16_t block, offset;
    // The first and last positions of the stretch, both inclusive, not those of the block.
    int32_t first, last;
  };
  const Case cases[] = {
      {0, 1, 0, 0, 9}, {3, 1, 3, 0, 9},    {4, 2, 0, 0, 9},
      {9, 3, 1, 0, 9}, {10, 4, 0, 10, 14}, {14, 4, 4, 10, 14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    std::optional<BlockPosition> place = doc_.positionToBlock(c.position);
    // Stops the test before an empty optional is dereferenced below.
    ASSERT_TRUE(place);
    EXPECT_EQ(place->block, c.block);
    EXPECT_EQ(place->offset, c.offset);
    // The way back must give the same position: 9 is block 3, offset 1, and 8 + 1 = 9.
    EXPECT_EQ(doc_.blockStart(place->block) + place->offset, c.position);
    EXPECT_EQ(doc_.range(c.position), std::make_pair(c.first, c.last));
  }
  // The nearest positions outside: the 15 samples occupy 0 to 14.
  for (int32_t outside : {-1, 15}) {
    EXPECT_FALSE(doc_.positionToBlock(outside)) << outside;
    EXPECT_FALSE(doc_.range(outside)) << outside;
  }
}

TEST_F(DocumentTest, BlockMinusOneIsSetUpForSampling) {
  EXPECT_EQ(doc_.blockStatus(kSamplingBlock), 0);
  EXPECT_FALSE(doc_.blockInfo(kSamplingBlock));
  doc_.setSamplingBlock(0.0005);
  EXPECT_GT(doc_.blockStatus(kSamplingBlock), 0);
  EXPECT_EQ(double(doc_.blockInfo(kSamplingBlock)->sampleInterval), 0.0005);
  doc_.setScaling(1, kSamplingBlock, hostkit::MakeScaling(-1.0, 2.0, "mV", 4.0));
  EXPECT_EQ(double(doc_.scaling(1, kSamplingBlock)->secondScale), 4.0);
  EXPECT_EQ(double(doc_.units(1, kSamplingBlock)->offset), -1.0);
  // Blocks 0 and 5 lie just outside the recorded blocks 1 to 4, and setting up the sampling block
  // must not bring them into being.
  EXPECT_EQ(doc_.blockStatus(0), 0);
  EXPECT_EQ(doc_.blockStatus(5), 0);
}

TEST_F(DocumentTest, BadStretchesAreRefusedAndChangeNothing) {
  // Read after SetUp, so an equal value at the end shows that no refused call counted as a change.
  uint64_t revision = doc_.revision();
  EXPECT_THROW(doc_.addStretch(0.001, {Ramp(4, 0)}, 0), HostError);
  // 32768 is one more than an int16_t can hold.
  EXPECT_THROW(doc_.addStretch(0.001, {Ramp(4, 0)}, 32768), HostError);
  EXPECT_THROW(doc_.addStretch(0.001, {Ramp(4, 0), Ramp(5, 0)}), HostError);
  EXPECT_THROW(doc_.addStretch(0.0, {Ramp(4, 0)}), HostError);
  // Both channels are present but empty, so there is no sample to make a block from.
  EXPECT_THROW(doc_.addStretch(0.001, {{}, {}}), HostError);
  // Three sample lists for a document of two channels.
  EXPECT_THROW(doc_.addStretch(0.001, {Ramp(1, 0), Ramp(1, 0), Ramp(1, 0)}), HostError);
  EXPECT_EQ(doc_.blockCount(), 4);
  EXPECT_EQ(doc_.revision(), revision);
}

TEST(DocumentLimits, AtMost32Channels) {
  Document doc;
  for (int c = 1; c <= Document::kMaxChannels; ++c) doc.addChannel("C" + std::to_string(c));
  EXPECT_THROW(doc.addChannel("one too many"), HostError);
  EXPECT_THROW(doc.addChannel("\xF0\x9F\x98\x80"), HostError);
}

// The document services answer what the document holds, given the host's reference.
TEST_F(HostTest, DocumentServicesAnswerFromTheDocument) {
  host_->document().addChannel("A");
  // Makes blocks of 4 and 2 samples; the next stretch is block 3, at positions 6 to 8.
  host_->document().addStretch(0.001, {Ramp(6, 0)}, 4);
  host_->document().addStretch(0.001, {Ramp(3, 0)});
  inCall([](const HostServiceTable* t) {
    DocumentRef doc = Service<kHostGetDocument>(t)(1);
    // A failed ASSERT returns from this lambda only, which is enough to keep a null reference from
    // the services below.
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(Service<kHostBlockCount>(t)(doc), 3);
    BlockPosition third{3, 2};
    // Block 3 starts at 6, so offset 2 is position 8, the last in the document.
    EXPECT_EQ(Service<kHostBlockToPosition>(t)(doc, &third), 8);
    BlockPosition place{};
    Service<kHostPositionToBlock>(t)(doc, 5, &place);
    EXPECT_EQ(place.block, 2);
    EXPECT_EQ(place.offset, 1);
    int32_t first = 0, last = 0;
    Service<kHostGetRange>(t)(doc, 5, &first, &last);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 5);
    // Position 7 is past the first stretch, so both bounds must be replaced by those of the
    // second.
    Service<kHostGetRange>(t)(doc, 7, &first, &last);
    EXPECT_EQ(first, 6);
    EXPECT_EQ(last, 8);
    EXPECT_EQ(Service<kHostBlockLength>(t)(doc, 2), 2);
    EXPECT_EQ(Service<kHostHasRawData>(t)(doc, 1, 3), 1);
    EXPECT_EQ(Service<kHostHasComputedData>(t)(doc, 1, 3), 1) << "a raw channel shows its data";
    // The document has one channel; asking about channel 2 answers 0.
    EXPECT_EQ(Service<kHostHasRawData>(t)(doc, 2, 1), 0);
    ScalingInfo scaling{};
    // No scaling was set for this channel, so these are the values a stretch starts with.
    Service<kHostGetRawScaling>(t)(doc, 1, 1, &scaling);
    EXPECT_EQ(double(scaling.scale), 1.0);
    EXPECT_EQ(scaling.valid, 1);
  });
}

}  // namespace
}  // namespace hostkit_test
