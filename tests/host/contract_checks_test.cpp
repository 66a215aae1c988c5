// The contract checks: each breach is caught with a sentence that names it, and what the
// contract allows passes.
#include <gmock/gmock.h>

#include <csignal>
#include <cstdlib>
#include <utility>

#include "fake_module.h"

namespace hostkit_test {
namespace {

using hostkit::BreachKind;
using ::testing::HasSubstr;

using Body = std::function<void(const HostServiceTable*, DocumentRef, ComputeRecordedParams&)>;

// A document of three channels over two blocks of 4 samples: channel 1 shows RMS, channel 2
// is raw, channel 3 has no data. The body runs in the selector 8 call of channel 1, block 1.
class ContractTest : public HostTest {
 protected:
  // Two sample lists for three channels leave channel 3 without data, and the block length 4 cuts
  // the 8 samples into blocks 1 and 2. showFunction runs while the default behaviour is set, so
  // channel 1 gets a settings record holding its number, which the fake entry reads back in
  // selector 8.
  void SetUp() override {
    HostTest::SetUp();
    hostkit::Document& doc = host_->document();
    doc.addChannel("Own");
    doc.addChannel("Other");
    doc.addChannel("Empty");
    doc.addStretch(0.001, {{1, 2, 3, 4, 5, 6, 7, 8}, {8, 7, 6, 5, 4, 3, 2, 1}}, 4);
    host_->assignExtensionRefs();
    ASSERT_TRUE(host_->showFunction(1, Function::RMS));
  }

  // Swaps in a behaviour that runs the body in selector 8, then forces one such call. The body is
  // captured by value because the behaviour stays set after this method returns. Breaches are left
  // on the host for the test to take or clear.
  void runInComputeRecorded(const Body& body) {
    behave([body](Function function, int32_t selector, SelectorParams* params,
                  const HostServiceTable* table) {
      // Other selectors still need their normal answers: the setting message sent below also
      // arrives here, and must not run the body.
      if (selector != kSelComputeRecorded) {
        return DefaultBehaviour(function, selector, params, table);
      }
      body(table, Service<kHostGetDocument>(table)(1), params->computeRecorded);
      return intptr_t{0};
    });
    // A setting message drops the cached output, so that every run reaches the module.
    host_->applySetting(1, 8193, int16_t{1});
    // The output is of no interest and is dropped; only what the host recorded during the call
    // counts.
    host_->computed(1, 1);
  }
};

// The text is a part of the sentence, not the whole, and the kind and the text must both match the
// same breach.
struct ExpectedBreach {
  BreachKind kind;
  std::string text;
};

// The list must hold every breach the body causes, since the test fails on any that remains after
// the listed ones are taken.
struct BreachCase {
  const char* name;
  Body body;
  std::vector<ExpectedBreach> breaches;
};

// The first case also serves the test of the stopping modes, so it must stay a plain case with one
// breach. A bad argument can cause two breaches: code -1 is reported as out of range and then, cut
// to 16 unsigned bits, as the unknown code 65535. Extension numbers are written in hexadecimal
// here but appear in decimal in the sentences, so 0x0A01 reads as 2561.
const BreachCase kBreaches[] = {
    {"raw data kept",
     [](auto t, auto doc, auto&) { Service<kHostGetRawData>(t)(doc, 2, 1); },
     {{BreachKind::BlockNotReleased, "did not release raw data of channel 2, block 1"}}},
    {"computed data kept",
     [](auto t, auto doc, auto&) { Service<kHostGetComputedData>(t)(doc, 2, 2); },
     {{BreachKind::BlockNotReleased, "did not release computed data of channel 2, block 2"}}},
    {"release of a block not held",
     [](auto t, auto doc, auto&) { Service<kHostReleaseRawData>(t)(doc, 2, 1); },
     {{BreachKind::BlockReleasedUnheld,
       "released raw data of channel 2, block 1, which it did not hold"}}},
    {"release with the other kind",
     [](auto t, auto doc, auto&) {
       // Raw and computed holds are kept apart. The release therefore matches no hold, and the raw
       // block is still held when the call ends, which makes two breaches out of one wrong
       // release.
       Service<kHostGetRawData>(t)(doc, 2, 1);
       Service<kHostReleaseComputedData>(t)(doc, 2, 1);
     },
     {{BreachKind::BlockReleasedUnheld,
       "released computed data of channel 2, block 1, which it did not hold"},
      {BreachKind::BlockNotReleased, "did not release raw data of channel 2, block 1"}}},
    {"release of ownData",
     [](auto t, auto doc, auto&) { Service<kHostReleaseRawData>(t)(doc, 1, 1); },
     {{BreachKind::OwnDataReleased,
       "released the ownData of the selector 8 call (raw data of channel 1, block 1)"}}},
    {"handle kept",
     [](auto t, auto, auto&) { Service<kHostNewHandle>(t)(16); },
     {{BreachKind::HandleLeaked, "kept the handle of 16 bytes from HostNewHandle"}}},
    {"dispose of a host handle",
     [](auto t, auto, auto& p) { Service<kHostDisposeHandle>(t)(p.output); },
     {{BreachKind::ForeignHandleDisposed,
       "disposed of a handle that it did not make with HostNewHandle"}}},
    {"dispose of null",
     [](auto t, auto, auto&) { Service<kHostDisposeHandle>(t)(nullptr); },
     {{BreachKind::ForeignHandleDisposed, "did not make with HostNewHandle (null)"}}},
    {"lock left",
     [](auto t, auto, auto& p) { Service<kHostLockHandle>(t)(p.output); },
     {{BreachKind::LockUnbalanced, "left a handle locked 1 time without HostUnlockHandle"}}},
    {"unlock without lock",
     [](auto t, auto, auto& p) { Service<kHostUnlockHandle>(t)(p.output); },
     {{BreachKind::LockUnbalanced, "unlocked a handle that it had not locked in this call"}}},
    {"busy left open",
     [](auto t, auto, auto&) { Service<kHostBeginBusy>(t)(); },
     {{BreachKind::BusyUnbalanced, "HostBeginBusy was called 1 more times than HostEndBusy"}}},
    {"busy ended twice",
     [](auto t, auto, auto&) {
       // The first end closes the bracket, so the second one alone is at fault and nothing is left
       // open at the end of the call.
       Service<kHostBeginBusy>(t)();
       Service<kHostEndBusy>(t)();
       Service<kHostEndBusy>(t)();
     },
     {{BreachKind::BusyUnbalanced, "HostEndBusy was called with no busy bracket open"}}},
    {"cursor outside the bracket",
     [](auto t, auto, auto&) {
       // Neither call opens a bracket by itself, so each is reported on its own.
       Service<kHostShowBusyCursor>(t)(4);
       Service<kHostSpinBusyCursor>(t)(15);
     },
     {{BreachKind::BusyCursorOutsideBracket,
       "HostShowBusyCursor was called outside a HostBeginBusy/HostEndBusy bracket"},
      {BreachKind::BusyCursorOutsideBracket, "HostSpinBusyCursor was called outside"}}},
    {"signed 16 out of range",
     [](auto t, auto doc, auto&) { Service<kHostBlockLength>(t)(doc, 70000); },
     {{BreachKind::ArgumentOutOfRange,
       "HostBlockLength got block = 70000, outside the signed 16-bit range"}}},
    {"unsigned 16 out of range",
     [](auto t, auto, auto&) { Service<kHostApplySettingShort>(t)(-1, 1, 0); },
     {{BreachKind::ArgumentOutOfRange,
       "HostApplySettingShort got code = -1, outside the unsigned 16-bit range"},
      {BreachKind::UnknownSettingCode,
       "was given code 65535, which HostSettingCode never handed out"}}},
    {"byte out of range",
     [](auto t, auto, auto&) { Service<kHostNumberToString>(t)(1.0, 3, 256); },
     {{BreachKind::ArgumentOutOfRange,
       "HostNumberToString got flag = 256, outside the byte range"}}},
    {"resources of another extension",
     [](auto t, auto, auto&) {
       // Begin and end name the same extension, so the bracket is balanced and the wrong number,
       // 2562 instead of 2561, is the single breach expected.
       Service<kHostBeginExtensionResources>(t)(0x0A02);
       Service<kHostEndExtensionResources>(t)(0x0A02);
     },
     {{BreachKind::ResourceBracketWrongExtension,
       "HostBeginExtensionResources named extension 2562, not the caller's extension 2561"}}},
    {"resources left open",
     [](auto t, auto, auto&) { Service<kHostBeginExtensionResources>(t)(0x0A01); },
     {{BreachKind::ResourceBracketUnbalanced,
       "HostBeginExtensionResources was left open 1 times"}}},
    {"resources ended alone",
     [](auto t, auto, auto&) { Service<kHostEndExtensionResources>(t)(0x0A01); },
     {{BreachKind::ResourceBracketUnbalanced,
       "HostEndExtensionResources was called with no HostBeginExtensionResources open"}}},
    {"value not offered",
     [](auto t, auto, auto&) { Service<kHostGetValue>(t)(201); },
     {{BreachKind::ValueNotOffered,
       "HostGetValue was asked for value 201, which the host does not offer"}}},
    {"dialog item without a dialog",
     [](auto t, auto, auto&) { Service<kHostGetItemValue>(t)(nullptr, 4); },
     {{BreachKind::UnknownDialog, "HostGetItemValue was called with no dialog loaded"}}},
    {"foreign document",
     [](auto t, auto, auto&) { Service<kHostBlockCount>(t)(reinterpret_cast<DocumentRef>(0x40)); },
     {{BreachKind::UnknownDocument,
       "HostBlockCount was given a document reference that the host never handed out"}}},
    {"unassigned extension",
     [](auto t, auto, auto&) {
       // The service writes the name through a pointer, so the body needs a buffer even though the
       // number is refused.
       Str255 name;
       Service<kHostGetExtensionName>(t)(7, &name);
     },
     {{BreachKind::UnknownExtension,
       "HostGetExtensionName was given extension 7, which the host did not assign"}}},
};

// All cases share one host. Each expected breach is taken out of its records in turn, in whatever
// order they were recorded, and then nothing may be left.
TEST_F(ContractTest, EachBreachIsNamed) {
  for (const BreachCase& breach : kBreaches) {
    SCOPED_TRACE(breach.name);
    runInComputeRecorded(breach.body);
    for (const auto& [kind, text] : breach.breaches) {
      EXPECT_TRUE(tookBreach(kind, text)) << "missing: " << text;
    }
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(host_->breaches().empty()) << "also: " << host_->breaches().front();
    // Drops what a failed case left behind, so that it is not blamed on the next case or reported
    // again by TearDown.
    host_->clearBreaches();
  }
}

// Stopping at the first breach: the process ends there, with the sentence on stderr.
TEST_F(ContractTest, TheStoppingModesEndAtTheFirstBreachWithItsSentence) {
  // In this style the child process starts the test program afresh and runs this test up to the
  // death statement, instead of going on from a fork of a process that may have threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const BreachCase& kept = kBreaches[0];
  host_->knobs().onBreach = hostkit::OnBreach::Abort;
  // The expected text becomes part of a regular expression. This case has no special characters in
  // it; one with parentheses, such as the ownData case, would need escaping. The statement runs in
  // the child only, so the parent's host records no breach for TearDown to find.
  EXPECT_DEATH(runInComputeRecorded(kept.body), "contract breach: .*" + kept.breaches[0].text);
  host_->knobs().onBreach = hostkit::OnBreach::Trap;
  // EXPECT_DEATH accepts any signal or nonzero exit, so the trap mode is told apart by asking for
  // its exact signal.
  EXPECT_EXIT(runInComputeRecorded(kept.body), ::testing::KilledBySignal(SIGTRAP),
              "contract breach: .*" + kept.breaches[0].text);
  // From here on a breach in the test's own process is recorded again instead of ending it.
  host_->knobs().onBreach = hostkit::OnBreach::Collect;
}

// The variable belongs to the whole process, so it is removed at the end, which also gives the
// case of no setting: Collect.
TEST(OnBreach, TheEnvironmentNamesTheMode) {
  const std::pair<const char*, hostkit::OnBreach> kModes[] = {
      {"collect", hostkit::OnBreach::Collect},
      {"trap", hostkit::OnBreach::Trap},
      {"abort", hostkit::OnBreach::Abort}};
  for (const auto& [text, mode] : kModes) {
    // The last argument, 1, lets each round overwrite the value of the round before.
    setenv("HOSTKIT_ON_BREACH", text, 1);
    EXPECT_EQ(hostkit::OnBreachFromEnvironment(), mode) << text;
  }
  setenv("HOSTKIT_ON_BREACH", "stop", 1);
  EXPECT_THROW(
      {
        try {
          hostkit::OnBreachFromEnvironment();
        } catch (const hostkit::HostError& error) {
          EXPECT_STREQ(error.what(), "HOSTKIT_ON_BREACH is collect, trap or abort, not \"stop\"");
          // Thrown again after its text is checked, so that EXPECT_THROW still sees the exception
          // and its type.
          throw;
        }
      },
      hostkit::HostError);
  unsetenv("HOSTKIT_ON_BREACH");
  EXPECT_EQ(hostkit::OnBreachFromEnvironment(), hostkit::OnBreach::Collect);
}

TEST_F(ContractTest, BreachesNameTheCallTheyHappenedIn) {
  runInComputeRecorded([](auto t, auto, auto&) { Service<kHostBeginBusy>(t)(); });
  // An assertion, because the next line reads the first element.
  ASSERT_EQ(host_->breaches().size(), 1u);
  EXPECT_THAT(host_->breaches()[0], ::testing::StartsWith("In the RMS selector 8 call, "));
  // The breach was wanted here, but TearDown fails on any that is still recorded.
  host_->clearBreaches();
}

// The body checks answers only. That no breach was recorded is checked by TearDown, so nothing may
// clear the breaches here.
TEST_F(ContractTest, WhatTheContractAllowsPasses) {
  runInComputeRecorded([](const HostServiceTable* t, DocumentRef doc, ComputeRecordedParams& p) {
    // The same block twice, released once; a block with no data, released or not.
    EXPECT_NE(Service<kHostGetRawData>(t)(doc, 2, 2), nullptr);
    // Getting a block again adds no second hold: the single release below settles both.
    EXPECT_NE(Service<kHostGetRawData>(t)(doc, 2, 2), nullptr);
    Service<kHostReleaseRawData>(t)(doc, 2, 2);
    EXPECT_EQ(Service<kHostGetRawData>(t)(doc, 3, 1), nullptr);
    // A null answer creates no hold, so channel 3 may be released here and left unreleased in the
    // next step, both without a breach.
    Service<kHostReleaseRawData>(t)(doc, 3, 1);
    EXPECT_EQ(Service<kHostGetComputedData>(t)(doc, 3, 2), nullptr);
    // The own channel's block got on purpose is released like any other.
    EXPECT_EQ(Service<kHostGetRawData>(t)(doc, 1, 1), p.ownData);
    // The get before it makes this release valid. Without that get, the same call is the breach of
    // releasing ownData.
    Service<kHostReleaseRawData>(t)(doc, 1, 1);
    // Handles disposed of and adopted; locks and busy brackets balanced.
    Handle scratch = Service<kHostNewHandle>(t)(12);
    Service<kHostLockHandle>(t)(scratch);
    // Locks are counted, so two locks need two unlocks before the call ends.
    Service<kHostLockHandle>(t)(scratch);
    Service<kHostUnlockHandle>(t)(scratch);
    Service<kHostUnlockHandle>(t)(scratch);
    Service<kHostDisposeHandle>(t)(scratch);
    // An adopted handle no longer counts as kept by the module, so it needs no dispose.
    Service<kHostAdoptHandle>(t)(Service<kHostNewHandle>(t)(6));
    Service<kHostBeginBusy>(t)();
    Service<kHostShowBusyCursor>(t)(4);
    Service<kHostSpinBusyCursor>(t)(15);
    Service<kHostEndBusy>(t)();
    Service<kHostBeginExtensionResources>(t)(0x0A01);
    Service<kHostEndExtensionResources>(t)(0x0A01);
  });
}

TEST_F(ContractTest, HandlesMadeInASamplingEventMayLiveUntilTheStopEventEnds) {
  // Lives outside the behaviour because the start and the stop are separate entry calls that must
  // share the handle.
  Handle ring = nullptr;
  bool disposeAtStop = true;
  behave([&](Function function, int32_t selector, SelectorParams* params,
             const HostServiceTable* table) {
    if (selector != kSelSamplingEvent) return DefaultBehaviour(function, selector, params, table);
    int16_t event = params->samplingEvent.eventCode;
    if (event == kSamplingStart) ring = Service<kHostNewHandle>(table)(40);
    if (event == kSamplingStop && disposeAtStop) Service<kHostDisposeHandle>(table)(ring);
    return intptr_t{0};
  });
  // Sends one sampling event straight to the RMS entry, with the settings record that showFunction
  // made for channel 1.
  auto event = [&](int16_t code) {
    SelectorParams params{};
    params.samplingEvent = {host_->document().shown(1)->settings, code, 0};
    host_->call(Function::RMS, kSelSamplingEvent, params);
  };
  event(kSamplingStart);
  EXPECT_TRUE(host_->breaches().empty()) << "the ring may outlive the start event";
  event(kSamplingStop);
  EXPECT_TRUE(host_->breaches().empty());

  // The second round makes a new ring and keeps it. The breach is due once the stop event has
  // ended, not at the start event that made the handle.
  disposeAtStop = false;
  event(kSamplingStart);
  event(kSamplingStop);
  EXPECT_TRUE(tookBreach(BreachKind::HandleLeaked,
                         "kept the handle of 40 bytes from HostNewHandle made during sampling"));
}

// Whether the handle is returned decides the outcome. The default behaviour returns its new
// record, which passes; the second behaviour makes one of 100 bytes but answers 0, so the host
// never receives it and the module is charged with keeping it.
TEST_F(ContractTest, ASettingsHandleFromSelector6BelongsToTheHost) {
  EXPECT_TRUE(host_->showFunction(2, Function::Noise));
  EXPECT_TRUE(host_->breaches().empty());
  behave([](Function, int32_t selector, SelectorParams*, const HostServiceTable* table) {
    if (selector == kSelNewSettings) Service<kHostNewHandle>(table)(100);
    return intptr_t{0};
  });
  // An answer of 0 to selector 6 means no settings, so the function is not shown.
  EXPECT_FALSE(host_->showFunction(3, Function::Noise));
  EXPECT_TRUE(tookBreach(BreachKind::HandleLeaked,
                         "In the Noise selector 6 call, the module kept the handle of 100 bytes"));
}

}  // namespace
}  // namespace hostkit_test
