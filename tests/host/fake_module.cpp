/*
 * Routes every entry call of the fake module to the running test, which records it and then lets
 * the test's behaviour answer. The entries are plain functions without a context, so they find the
 * test through a static pointer that is set in SetUp and cleared in TearDown; only one fixture can
 * be active at a time. TearDown also fails a test that leaves breaches or handles behind.
 */
#include "fake_module.h"

#include <cstring>

#include "toolbox/memory.h"

namespace hostkit_test {

HostTest* HostTest::current_ = nullptr;

intptr_t DefaultBehaviour(Function, int32_t selector, SelectorParams* params,
                          const HostServiceTable* table) {
  if (selector != kSelNewSettings) return 0;
  Handle settings = Service<kHostNewHandle>(table)(8);
  // Only the first 2 of the 8 bytes are written. A null handle is passed on as the answer 0.
  if (settings != nullptr) std::memcpy(*settings, &params->newSettings.channel, sizeof(int16_t));
  return reinterpret_cast<intptr_t>(settings);
}

int16_t SettingsChannel(Handle settings) {
  int16_t channel;
  std::memcpy(&channel, *settings, sizeof channel);
  return channel;
}

namespace {

// The entry signature does not say which function is meant, so each one has its own entry that
// adds it.
intptr_t FakeMain1(int32_t selector, SelectorParams* params, const HostServiceTable* table) {
  return HostTest::Entry(Function::RMS, selector, params, table);
}

intptr_t FakeMain2(int32_t selector, SelectorParams* params, const HostServiceTable* table) {
  return HostTest::Entry(Function::Noise, selector, params, table);
}

}  // namespace

intptr_t HostTest::Entry(Function function, int32_t selector, SelectorParams* params,
                         const HostServiceTable* table) {
  SeenCall seen{function, selector, 0, 0};
  switch (selector) {
    case kSelNewSettings:
      seen.channel = params->newSettings.channel;
      break;
    case kSelComputeRecorded:
      seen.channel = SettingsChannel(params->computeRecorded.settings);
      seen.block = params->computeRecorded.block;
      break;
    case kSelChannelInfo:
    case kSelHasData:
    case kSelUnits:
      // These three selectors are all read through hasData, which relies on their parameters
      // having settings and block in the same place.
      seen.channel = SettingsChannel(params->hasData.settings);
      seen.block = params->hasData.block;
      break;
    case kSelUsesChannel:
      seen.channel = params->usesChannel.channel;
      break;
    default:
      break;
  }
  // Recorded before the behaviour runs, so a call that throws is still seen.
  current_->calls_.push_back(seen);
  return current_->behaviour_(function, selector, params, table);
}

void HostTest::SetUp() {
  current_ = this;
  behaviour_ = DefaultBehaviour;
  // Counted before the host exists, so that TearDown can compare after it is gone.
  liveHandlesBefore_ = LiveHandleCount();
  host_ = std::make_unique<hostkit::Host>(
      std::make_unique<hostkit::Module>(std::array{FakeMain1, FakeMain2}));
}

void HostTest::TearDown() {
  EXPECT_TRUE(host_->breaches().empty()) << "first breach: " << host_->breaches().front();
  // The breaches must be read before this, and the handles counted after it, when the host has
  // released its own.
  host_.reset();
  EXPECT_EQ(LiveHandleCount(), liveHandlesBefore_) << "the host left handles behind";
  current_ = nullptr;
}

bool HostTest::tookBreach(hostkit::BreachKind kind, const std::string& text) {
  std::vector<hostkit::Breach> kept;
  bool found = false;
  for (const hostkit::Breach& breach : host_->breachRecords()) {
    if (breach.sentence.find(text) != std::string::npos && breach.kind == kind) {
      found = true;
    } else {
      kept.push_back(breach);
    }
  }
  // Puts the others back in their old order, so that later checks still see them.
  host_->clearBreaches();
  for (const hostkit::Breach& breach : kept) host_->breach(breach);
  return found;
}

void HostTest::inCall(const std::function<void(const HostServiceTable*)>& body) {
  behave([body](Function, int32_t selector, SelectorParams*, const HostServiceTable* table) {
    if (selector == kSelReserved5) body(table);
    return intptr_t{0};
  });
  SelectorParams params{};
  host_->call(Function::RMS, kSelReserved5, params);
  // Replaces whatever behaviour the test had set before.
  behave(DefaultBehaviour);
}

}  // namespace hostkit_test
