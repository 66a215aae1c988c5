// Setting messages sent during an entry call come back after it as selector 10, with the
// local code, to the function of the channel named.
#include <gmock/gmock.h>

#include "fake_module.h"

namespace hostkit_test {
namespace {

// One selector 10 call as the function saw it. The message is copied, so the test can read it
// after the call has ended.
struct Delivered {
  Function function;
  int16_t channel;
  uint16_t code;
  SettingMessage message;
  bool duringDialog;
};

class SettingMessagesTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    host_->document().addChannel("Source");
    host_->document().addChannel("Shown");
    host_->assignExtensionRefs();
    // The two channels show different functions, so a message sent to the wrong channel also shows
    // up as the wrong function.
    ASSERT_TRUE(host_->showFunction(1, Function::Noise));
    ASSERT_TRUE(host_->showFunction(2, Function::RMS));
  }

  // The settings dialog of channel 2 (RMS) runs dialogBody; every selector 10 is recorded.
  void runDialog(std::function<void(const HostServiceTable*, int16_t ref)> dialogBody) {
    // The behaviour stays in place after runDialog returns, so later deliveries are recorded too.
    // dialogBody is captured by value for that reason.
    behave([this, dialogBody](Function function, int32_t selector, SelectorParams* params,
                              const HostServiceTable* table) {
      if (selector == kSelSettingsDialog) {
        // The flag is up only while the body runs. A message delivered from inside the service
        // call, rather than after the dialog's entry call, would be recorded with it set.
        inDialog_ = true;
        dialogBody(table, host_->extensionRef(function));
        inDialog_ = false;
        return intptr_t{1};
      }
      // After being recorded, the message still goes on to the default behaviour below.
      if (selector == kSelApplySetting) {
        delivered_.push_back({function, SettingsChannel(params->applySetting.settings),
                              params->applySetting.message->code, *params->applySetting.message,
                              inDialog_});
      }
      return DefaultBehaviour(function, selector, params, table);
    });
    SelectorParams params{};
    params.settingsDialog = {host_->document().shown(2)->settings, 2};
    EXPECT_EQ(host_->call(Function::RMS, kSelSettingsDialog, params), 1);
  }

  bool inDialog_ = false;
  std::vector<Delivered> delivered_;
};

TEST_F(SettingMessagesTest, MessagesAreDeliveredAfterTheCallWithTheLocalCode) {
  runDialog([](const HostServiceTable* t, int16_t ref) {
    // The apply services take host codes, so each local code is first exchanged for one, using the
    // extension's own reference.
    auto code = [&](int32_t local) { return Service<kHostSettingCode>(t)(local, ref); };
    Service<kHostApplySettingShort>(t)(code(8195), 2, 4);
    Service<kHostApplySettingBool>(t)(code(8197), 2, 1);
    Service<kHostApplySettingDouble>(t)(code(8196), 2, 0.5);
  });
  // The codes were sent as 8195, 8197, 8196. The checks by position below therefore show that the
  // order of sending is kept, not an order by code.
  ASSERT_EQ(delivered_.size(), 3u);
  for (const Delivered& d : delivered_) {
    EXPECT_EQ(d.function, Function::RMS);
    EXPECT_EQ(d.channel, 2);
    EXPECT_FALSE(d.duringDialog);
  }
  EXPECT_EQ(delivered_[0].code, 8195);
  EXPECT_EQ(int(delivered_[0].message.value.shortValue), 4);
  EXPECT_EQ(delivered_[1].code, 8197);
  EXPECT_EQ(int(delivered_[1].message.value.boolValue), 1);
  EXPECT_EQ(delivered_[2].code, 8196);
  EXPECT_EQ(double(delivered_[2].message.value.doubleValue), 0.5);
}

// A host code stands for the pair of extension and local code: the same pair gives the same code
// again, and a change in either half gives another. That is how a message finds its function and
// its local code later.
TEST_F(SettingMessagesTest, HostCodesAreDistinctPerExtensionAndStable) {
  int32_t rms = 0, rmsAgain = 0, noise = 0, other = 0;
  runDialog([&](const HostServiceTable* t, int16_t ref) {
    rms = Service<kHostSettingCode>(t)(8193, ref);
    rmsAgain = Service<kHostSettingCode>(t)(8193, ref);
    other = Service<kHostSettingCode>(t)(8194, ref);
    noise = Service<kHostSettingCode>(t)(8193, host_->extensionRef(Function::Noise));
  });
  EXPECT_EQ(rms, rmsAgain);
  EXPECT_NE(rms, noise);
  EXPECT_NE(rms, other);
  EXPECT_NE(rms, 8193) << "a host code is not the local one";
}

// Each of the three calls fails in its own way: a channel that shows another function, a code the
// host did not give out, and an extension reference it does not know. None leads to a delivery.
TEST_F(SettingMessagesTest, MessagesThatCannotBeRoutedAreBreaches) {
  runDialog([](const HostServiceTable* t, int16_t ref) {
    int32_t code = Service<kHostSettingCode>(t)(8193, ref);
    Service<kHostApplySettingShort>(t)(code, 1, 3);  // channel 1 shows Noise, not RMS
    Service<kHostApplySettingShort>(t)(8193, 2, 3);  // the local code itself
    Service<kHostSettingCode>(t)(8193, 77);
  });
  EXPECT_TRUE(delivered_.empty());
  EXPECT_TRUE(tookBreach(hostkit::BreachKind::SettingChannelMismatch,
                         "HostApplySettingShort was given channel 1, which does not show the RMS"));
  EXPECT_TRUE(tookBreach(hostkit::BreachKind::UnknownSettingCode,
                         "was given code 8193, which HostSettingCode never handed out"));
  EXPECT_TRUE(
      tookBreach(hostkit::BreachKind::UnknownExtension, "HostSettingCode was given extension 77"));
}

TEST_F(SettingMessagesTest, ApplySettingSendsTheLocalCodeStraightAway) {
  // The empty body sends nothing; this call is here to install the recording behaviour.
  runDialog([](const HostServiceTable*, int16_t) {});
  // This is called from the host's side, outside an entry call, so it takes the local code 8199
  // without an exchange. Channel 1 shows Noise, which is why Noise receives it.
  host_->applySetting(1, 8199, int16_t{-3});
  ASSERT_EQ(delivered_.size(), 1u);
  EXPECT_EQ(delivered_[0].function, Function::Noise);
  EXPECT_EQ(delivered_[0].code, 8199);
  EXPECT_EQ(int(delivered_[0].message.value.shortValue), -3);
}

}  // namespace
}  // namespace hostkit_test
