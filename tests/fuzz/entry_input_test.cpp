// The entry fuzzer's decoder makes documents that the host takes and that are quick to compute:
// however long the stretches and however short the blocks an input asks for, a stretch keeps
// within the decoder's bound on blocks times samples and the document within the host's limit, and
// a stretch that fits keeps the block length asked for.
#include <gtest/gtest.h>

#include <vector>

#include "entry_input.h"
#include "hostkit/document.h"

namespace {

struct StretchBytes {
  uint16_t count;        // decodes to 1 + (v mod 512) below 0x8000, else 1 + (v mod 32767)
  uint16_t blockLength;  // decodes to 1 + (v mod 32767)
};

struct DecoderCase {
  const char* name;
  std::vector<StretchBytes> stretches;  // one to three
  std::vector<int32_t> blockLengths;    // as decoded
};

void PrintTo(const DecoderCase& c, std::ostream* out) {
  *out << c.name;
}

constexpr uint16_t kLongest = 32766 + 32767;  // 32767 samples

// One channel showing nothing, the stretches, then no calls.
std::vector<uint8_t> InputOf(const std::vector<StretchBytes>& stretches) {
  std::vector<uint8_t> bytes = {0, 0, 0, 0, uint8_t(stretches.size() - 1)};
  for (const StretchBytes& stretch : stretches) {
    const uint8_t fields[] = {0,
                              uint8_t(stretch.count),
                              uint8_t(stretch.count >> 8),
                              uint8_t(stretch.blockLength),
                              uint8_t(stretch.blockLength >> 8),
                              0,
                              128};
    bytes.insert(bytes.end(), std::begin(fields), std::end(fields));
  }
  return bytes;
}

const DecoderCase kCases[] = {
    {"short_stretches_keep_their_blocks", {{99, 9}, {0, 0}, {511, 99}}, {10, 1, 100}},
    // 32767 samples: blocks of at least 32767 * 32767 / (2048 * 2048), 256 samples.
    {"one_longest_stretch_of_one_sample_blocks", {{kLongest, 0}}, {256}},
    {"three_longest_stretches_of_one_sample_blocks",
     {{kLongest, 0}, {kLongest, 0}, {kLongest, 0}},
     {256, 256, 256}},
    {"a_long_stretch_keeps_longer_blocks", {{kLongest, 299}, {kLongest, 255}}, {300, 256}},
};

class EntryDecoder : public ::testing::TestWithParam<DecoderCase> {};

TEST_P(EntryDecoder, MakesDocumentsTheHostTakes) {
  const DecoderCase& c = GetParam();
  const std::vector<uint8_t> bytes = InputOf(c.stretches);
  const fuzz::EntryInput input = fuzz::DecodeEntryInput(bytes.data(), bytes.size());
  ASSERT_EQ(input.stretches.size(), c.stretches.size());
  hostkit::Document doc;
  doc.addChannel("C1");
  for (size_t s = 0; s < input.stretches.size(); ++s) {
    EXPECT_EQ(input.stretches[s].blockLength, c.blockLengths[s]) << "stretch " << s + 1;
    ASSERT_NO_THROW(
        doc.addStretch(0.001, input.stretches[s].samples, input.stretches[s].blockLength))
        << "stretch " << s + 1;
  }
  for (const fuzz::StretchPlan& stretch : input.stretches) {
    const int64_t length = int64_t(stretch.samples[0].size());
    const int64_t blocks = (length + stretch.blockLength - 1) / stretch.blockLength;
    EXPECT_LE((blocks - 1) * length, fuzz::kMostBlockSamples);
  }
  EXPECT_LE(doc.blockCount(), hostkit::Document::kMaxBlocks);
}

INSTANTIATE_TEST_SUITE_P(Inputs, EntryDecoder, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
