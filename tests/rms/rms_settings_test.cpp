// The life of one RMS channel through Main1: its record, its answers and its messages.
#include <gtest/gtest.h>

#include "abi/settings.h"
#include "module_host.h"
#include "rms/rms_settings.h"

namespace {

using hostkit::Function;
using hostkit::MakeScaling;

// One channel's settings are changed by messages and then seen from two sides: directly in the
// record, and through the answers the module gives the host. The four channels, the single block
// of two samples and RMS shown on channel 3 are set up anew for each test.
class RMSSettingsTest : public ModuleHostTest {
 protected:
  RMSSettingsTest() {
    for (const char* name : {"EMG", "ECG", "Resp", "RMS"}) doc().addChannel(name);
    doc().addStretch(0.001, {{1, 2}, {3, 4}, {5, 6}, {0, 0}});
    EXPECT_TRUE(host().showFunction(3, Function::RMS));
  }
  const RMSSettings& Record() { return *reinterpret_cast<RMSSettings*>(*SettingsOf(3)); }
};

TEST_F(RMSSettingsTest, ANewRecordReadsItsOwnChannelRawInBlocksOfTwentyMilliseconds) {
  const RMSSettings& r = Record();
  EXPECT_EQ(r.ownChannel, 3);
  EXPECT_EQ(r.sourceChannel, 3);
  EXPECT_EQ(r.windowChoice, 1);
  // The window in force and the custom length are kept apart: choice 1 gives 0.02 s while the
  // custom second waits for choice 9.
  EXPECT_EQ(r.windowSeconds, 0.02);
  EXPECT_EQ(r.customSeconds, 1.0);
  EXPECT_TRUE(r.blockMode);
  EXPECT_FALSE(r.useComputed);
  EXPECT_FALSE(r.samplingDisabled);
  // No ring exists before sampling starts.
  EXPECT_EQ(r.ringBuffer, nullptr);
  EXPECT_NE(r.stringList, nullptr);
  EXPECT_EQ(host().functionName(3), "RMS");
  EXPECT_EQ(host().sourceTitle(3), "RMS of Resp");
  EXPECT_TRUE(host().reportedErrors().empty());
}

// The limits work in two ways. A source that is no channel of the document is refused and the old
// one stays, while window choices and custom seconds are brought to the nearest limit: choice 12
// becomes 9, choice -3 becomes 1, 0 seconds become 0.00001 and 5000 become 3600.
TEST_F(RMSSettingsTest, MessagesChangeTheRecordWithinItsLimits) {
  struct Step {
    uint16_t code;
    hostkit::SettingValue value;
    int16_t source;
    int16_t choice;
    double windowSeconds;
    double customSeconds;
  } steps[] = {
      {kSetSource, int16_t(0), 3, 1, 0.02, 1.0},
      {kSetSource, int16_t(-2), 3, 1, 0.02, 1.0},
      {kSetSource, int16_t(5), 3, 1, 0.02, 1.0},  // one more than the channel count
      {kSetSource, int16_t(1), 1, 1, 0.02, 1.0},
      {kSetWindowChoice, int16_t(0), 1, 1, 0.02, 1.0},
      {kSetWindowChoice, int16_t(4), 1, 4, 0.2, 1.0},
      {kSetWindowChoice, int16_t(12), 1, 9, 1.0, 1.0},
      {kSetCustomSeconds, 0.0, 1, 9, 0.00001, 0.00001},
      {kSetCustomSeconds, 5000.0, 1, 9, 3600, 3600},
      {kSetWindowChoice, int16_t(8), 1, 8, 3600, 3600},
      {kSetCustomSeconds, 2.5, 1, 8, 3600, 2.5},
      {kSetWindowChoice, int16_t(-3), 1, 1, 0.02, 2.5},
      {8199, int16_t(4), 1, 1, 0.02, 2.5},  // a Noise code changes nothing here
  };
  // The steps build on each other, so each row gives the whole state after all messages up to it.
  // Custom seconds change the window only under choice 9: under choice 8 the 2.5 is stored and the
  // window stays at 3600.
  for (const Step& s : steps) {
    host().applySetting(3, s.code, s.value);
    const RMSSettings& r = Record();
    EXPECT_EQ(r.sourceChannel, s.source) << s.code;
    EXPECT_EQ(r.windowChoice, s.choice) << s.code;
    EXPECT_EQ(r.windowSeconds, s.windowSeconds) << s.code;
    EXPECT_EQ(r.customSeconds, s.customSeconds) << s.code;
  }
}

TEST_F(RMSSettingsTest, ComputedDataAreReadOnlyFromAnotherChannel) {
  host().applySetting(3, kSetUseComputed, true);
  EXPECT_FALSE(Record().useComputed) << "the source is the own channel";
  host().applySetting(3, kSetSource, int16_t(1));
  // The message is sent again because the first one left the flag false.
  host().applySetting(3, kSetUseComputed, true);
  EXPECT_TRUE(Record().useComputed);
  host().applySetting(3, kSetBlockMode, false);
  EXPECT_TRUE(Record().useComputed) << "other messages leave the choice alone";
  EXPECT_TRUE(host().usesChannel(3, 1, kDataComputed));
  // Use is answered for the exact pair of channel and kind of data: reading the computed data of
  // channel 1 does not count as using its raw data.
  EXPECT_FALSE(host().usesChannel(3, 1, kDataRaw));
  EXPECT_FALSE(host().usesChannel(3, 2, kDataComputed));
  host().applySetting(3, kSetSource, int16_t(3));
  // Returning to the own channel has to drop the flag as well, or the channel would read the
  // results it is itself producing.
  EXPECT_FALSE(Record().useComputed) << "choosing the own channel clears it";
  EXPECT_TRUE(host().usesChannel(3, 3, kDataRaw));
}

TEST_F(RMSSettingsTest, DataExistWhereTheSourceHasThem) {
  // The document has one block, so block 2 has no data for any source.
  EXPECT_TRUE(host().hasData(3, 1));
  EXPECT_FALSE(host().hasData(3, 2));
  host().applySetting(3, kSetSource, int16_t(1));
  EXPECT_TRUE(host().hasData(3, 1));
}

TEST_F(RMSSettingsTest, UnitsCarryTheMagnitudeOfAValidOffset) {
  // RMS values have the magnitude of the offset taken off, so the units must add a positive one
  // back. Here that is 5 / 2 = 2.5 data units: an RMS of r is stored as r - 2.5, and 2 * (r - 2.5)
  // + 5 = 2r.
  doc().setScaling(1, 1, MakeScaling(-5.0, 2.0, "mV"));
  doc().setScaling(2, 1, MakeScaling(-5.0, 2.0, "mV"));
  ScalingInfo invalid = MakeScaling(-5.0, 2.0, "mV");
  // Only the valid flag differs from the scaling of channel 1, so the different answer below comes
  // from that flag alone.
  invalid.valid = false;
  doc().setScaling(2, 1, invalid);
  host().applySetting(3, kSetSource, int16_t(1));
  const UnitsInfo units = host().units(3, 1);
  const double offset = units.offset, scale = units.scale;
  EXPECT_EQ(offset, 5.0);
  EXPECT_EQ(scale, 2.0);
  host().applySetting(3, kSetSource, int16_t(2));
  const double kept = host().units(3, 1).offset;
  EXPECT_EQ(kept, -5.0) << "an invalid record keeps its offset";
}

TEST_F(RMSSettingsTest, ChannelInformationComesFromTheSource) {
  doc().setChannelInfo(1, 1, hostkit::MakeChannelInfo(10.0, 0.5));
  host().applySetting(3, kSetSource, int16_t(1));
  const ChannelInfo info = host().channelInfo(3, 1);
  // EXPECT_EQ takes its arguments by reference, and a reference cannot bind to a packed field,
  // hence the copies.
  const double range = info.range, gain = info.gain;  // packed fields: read by value
  EXPECT_EQ(range, 10.0);
  EXPECT_EQ(gain, 0.5);
  EXPECT_EQ(info.fromSource, 1);
}

}  // namespace
