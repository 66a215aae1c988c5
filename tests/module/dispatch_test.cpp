// The selector dispatch: which operation each selector reaches with which arguments, the
// answers of the common selectors, the latest table, and escaped exceptions.
#include <gtest/gtest.h>

#include <stdexcept>

#include "fake_services.h"
#include "framework/dispatch.h"
#include "framework/host_table.h"
#include "temp_resource_file.h"
#include "toolbox/text.h"

namespace {

// Records the slot it was reached through and the arguments it got.
class RecordingFunction final : public ComputedFunction {
 public:
  // One line for each operation reached, with its arguments, in the order of the calls.
  std::vector<std::string> log;
  // What the operations with a boolean result return, so that one test can turn them all to false.
  bool answer = true;
  bool throwOnCompute = false;

  // Makes no allocation: a handle is a pointer to a pointer, so the address of settingsMaster
  // serves as one. The created flag is set through the pointer so that a test can find it in the
  // parameter block.
  LocalDataType** NewSettings(int16_t channel, uint8_t* createdFlag) override {
    *createdFlag = true;
    log.push_back("NewSettings " + std::to_string(channel));
    return reinterpret_cast<LocalDataType**>(&settingsMaster);
  }
  void GetFunctionName(Str255*, LocalDataType** s) override { Note("GetFunctionName", s); }
  void GetSourceTitle(TitleRecord*, LocalDataType** s) override { Note("GetSourceTitle", s); }
  void SamplingEvent(int16_t code, LocalDataType** s) override {
    Note("SamplingEvent " + std::to_string(code), s);
  }
  void ComputeRecorded(Handle, Handle, int16_t block, int16_t start, int16_t end,
                       bool alignTrailing, LocalDataType** s) override {
    // Throws before anything is logged, standing in for a service that fails during the
    // computation.
    if (throwOnCompute) throw std::runtime_error("a service failed");
    Note("ComputeRecorded " + std::to_string(block) + " " + std::to_string(start) + " " +
             std::to_string(end) + " " + std::to_string(alignTrailing),
         s);
  }
  void GetChannelInfo(int16_t block, ChannelInfo*, LocalDataType** s) override {
    Note("GetChannelInfo " + std::to_string(block), s);
  }
  bool HasData(int16_t block, LocalDataType** s) override {
    Note("HasData " + std::to_string(block), s);
    return answer;
  }
  // The flag and the boolean result are separate outputs: the flag is set here even when the
  // answer is false.
  bool GetUnits(int16_t block, uint8_t* flag, UnitsInfo*, LocalDataType** s) override {
    *flag = true;
    Note("GetUnits " + std::to_string(block), s);
    return answer;
  }
  bool DoSettingsDialog(int16_t channel, LocalDataType** s) override {
    Note("DoSettingsDialog " + std::to_string(channel), s);
    return answer;
  }
  void ApplySetting(const SettingMessage* m, LocalDataType** s) override {
    Note("ApplySetting " + std::to_string(m->code), s);
  }
  // The buffer arrays are not logged; the four numbers are, in the order of the parameter list, so
  // two of them exchanged would change the line.
  void ComputeSampling(int16_t previous, int16_t newest, int16_t length, int16_t channel,
                       float* const*, float* const*, LocalDataType** s) override {
    Note("ComputeSampling " + std::to_string(previous) + " " + std::to_string(newest) + " " +
             std::to_string(length) + " " + std::to_string(channel),
         s);
  }
  bool UsesChannel(int16_t channel, int16_t kind, LocalDataType** s) override {
    Note("UsesChannel " + std::to_string(channel) + " " + std::to_string(kind), s);
    return answer;
  }

  // Stays null, since the tests compare its address and do not look through it. It is public so
  // that the fixture can take that address.
  char* settingsMaster = nullptr;

 private:
  // Marks whether the settings handle arrived unchanged. A dispatch that passed on a handle from
  // the wrong member of the parameter block would log "(other)".
  void Note(const std::string& what, LocalDataType** settings) {
    log.push_back(what + (settings == reinterpret_cast<LocalDataType**>(&settingsMaster)
                              ? " (settings)"
                              : " (other)"));
  }
};

class Dispatch : public ::testing::Test {
 protected:
  // Cuts the selector to its low 16 bits before the dispatch sees it: 0x70007 becomes 7, and -1
  // becomes 0xFFFF, which as a signed word is -1 again.
  intptr_t Send(int32_t selector, SelectorParams* params) {
    return ExtensionDispatch(function, int16_t(uint16_t(selector & 0xFFFF)), params, host.table());
  }
  // The same address that NewSettings returns, in the type the parameter block uses.
  Handle Settings() { return reinterpret_cast<Handle>(&function.settingsMaster); }

  fake::FakeServices host;
  RecordingFunction function;
};

// The block is null, so a selector that read it would crash the test. Neither an operation nor a
// host service may be reached either.
TEST_F(Dispatch, CommonSelectorsAnswerWithoutReadingTheParameterBlock) {
  EXPECT_EQ(Send(1, nullptr), 65539);
  EXPECT_EQ(Send(2, nullptr), 1);
  EXPECT_EQ(Send(3, nullptr), 0);
  EXPECT_EQ(Send(4, nullptr), 0);
  EXPECT_EQ(Send(5, nullptr), 0);
  EXPECT_TRUE(function.log.empty());
  EXPECT_TRUE(host.calls().empty());
}

TEST_F(Dispatch, SelectorZeroStoresTheExtensionReference) {
  SelectorParams p{};
  p.setExtensionRef.extensionRef = 0x0123;
  EXPECT_EQ(Send(0, &p), 0);
  EXPECT_EQ(function.ExtensionRef(), 0x0123);
}

TEST_F(Dispatch, EachSelectorReachesItsOperationWithItsArguments) {
  // Declared outside the cases because the parameter block of selector 10 holds a pointer to it,
  // which has to stay valid while Send runs.
  SettingMessage message{};
  message.code = 8195;
  // Each case fills the member its selector reads, then gives the answer and the single log line
  // expected. Operations without a result answer 0, and the boolean ones answer 1 here because
  // answer is true.
  struct Case {
    int selector;
    std::function<void(SelectorParams&)> fill;
    intptr_t answer;
    std::string logged;
  } cases[] = {
      {7, [&](SelectorParams& p) { p.functionName.settings = Settings(); }, 0,
       "GetFunctionName (settings)"},
      {8,
       [&](SelectorParams& p) {
         // The numbers all differ, so a mixed-up argument shows in the log. The 99 is a field that
         // ComputeRecorded does not receive: the line expected starts at 4, the block.
         p.computeRecorded = {Settings(), nullptr, nullptr, 99, 4, 10, 20, 1};
       },
       0, "ComputeRecorded 4 10 20 1 (settings)"},
      {9,
       [&](SelectorParams& p) {
         p.settingsDialog = {Settings(), 3};
       },
       1, "DoSettingsDialog 3 (settings)"},
      {10,
       [&](SelectorParams& p) {
         p.applySetting = {Settings(), &message};
       },
       0, "ApplySetting 8195 (settings)"},
      {11, [&](SelectorParams& p) { p.channelInfo.settings = Settings(), p.channelInfo.block = 5; },
       0, "GetChannelInfo 5 (settings)"},
      {12,
       [&](SelectorParams& p) {
         // Block 6 is passed on; the field after it is not an argument of HasData.
         p.hasData = {Settings(), 6, 0};
       },
       1, "HasData 6 (settings)"},
      {13, [&](SelectorParams& p) { p.units.settings = Settings(), p.units.block = 7; }, 1,
       "GetUnits 7 (settings)"},
      {14,
       [&](SelectorParams& p) {
         // 101 is the event code; the last field is not passed on.
         p.samplingEvent = {Settings(), 101, 0};
       },
       0, "SamplingEvent 101 (settings)"},
      {15, [&](SelectorParams& p) { p.computeSampling = {Settings(), 3, 9, 64, 2, {}, {}}; }, 0,
       "ComputeSampling 3 9 64 2 (settings)"},
      {16,
       [&](SelectorParams& p) {
         p.usesChannel = {Settings(), 4, 1};
       },
       1, "UsesChannel 4 1 (settings)"},
      {17, [&](SelectorParams& p) { p.sourceTitle.settings = Settings(); }, 0,
       "GetSourceTitle (settings)"},
      // A selector word whose low 16 bits are 7 is selector 7.
      {0x70007, [&](SelectorParams& p) { p.functionName.settings = Settings(); }, 0,
       "GetFunctionName (settings)"},
  };
  // Every case starts with a zeroed block and an empty log, so nothing carries over from the case
  // before.
  for (const Case& c : cases) {
    SelectorParams p{};
    c.fill(p);
    function.log.clear();
    EXPECT_EQ(Send(c.selector, &p), c.answer) << c.selector;
    // Comparing the whole log with one line also shows that no second operation was reached.
    EXPECT_EQ(function.log, std::vector<std::string>{c.logged}) << c.selector;
  }
}

// One block does for all four selectors because only the answers are compared, not the log.
TEST_F(Dispatch, BooleanAnswersBecomeZeroWhenFalse) {
  function.answer = false;
  SelectorParams p{};
  p.hasData.settings = Settings();
  for (int selector : {9, 12, 13, 16}) EXPECT_EQ(Send(selector, &p), 0) << selector;
}

// The handle comes back as the integer answer, and the flag through the block. The block starts
// zeroed, so the 1 must have been written during the call.
TEST_F(Dispatch, SelectorSixAnswersTheNewHandleAndSetsTheFlag) {
  SelectorParams p{};
  p.newSettings.channel = 3;
  EXPECT_EQ(Send(6, &p), reinterpret_cast<intptr_t>(Settings()));
  EXPECT_EQ(p.newSettings.createdFlag, 1);
  EXPECT_EQ(function.log, std::vector<std::string>{"NewSettings 3"});
}

TEST_F(Dispatch, UnknownSelectorsAnswerZeroAndOnlyTakeTheTable) {
  gHostTable = nullptr;
  for (int selector : {18, 100, -1, 0x7FFF}) {
    // Cleared before each selector, so that finding the table afterwards shows that this call
    // stored it and not the one before.
    gHostTable = nullptr;
    SelectorParams p{};
    EXPECT_EQ(Send(selector, &p), 0) << selector;
    EXPECT_EQ(gHostTable, host.table()) << selector;
  }
  EXPECT_TRUE(function.log.empty());
  EXPECT_TRUE(host.calls().empty());
}

// Two tables are used in turn, so the one stored must be that of the latest call. The first is all
// null entries, which works because selector 1 calls no service, and selector 100 shows that an
// unknown selector replaces the table too.
TEST_F(Dispatch, EveryCallStoresItsTableFirst) {
  HostServiceTable other{};
  SelectorParams p{};
  ExtensionDispatch(function, 1, &p, &other);
  EXPECT_EQ(gHostTable, &other);
  Send(100, &p);
  EXPECT_EQ(gHostTable, host.table());
}

// The exception ends inside the dispatch: the answer becomes 0, and the user gets item one of
// string list 2015 through a single service call.
TEST_F(Dispatch, AnEscapedExceptionIsReportedOnceWithItemOneOfTheErrorList) {
  // The file has to stay in scope until after Send, since the text is read from its list while the
  // error is being reported.
  TempResourceFile file({TempResourceFile::StringList(2015, {"Something went wrong.", "x"})});
  std::string reported;
  // The hook copies the text out during the call, because the argument is just a pointer to the
  // caller's string.
  host.Before(kHostReportError, [&](const fake::ServiceCall& call) {
    reported = Str255Bytes(*reinterpret_cast<const Str255*>(call.words[0]));
  });
  function.throwOnCompute = true;
  SelectorParams p{};
  p.computeRecorded.settings = Settings();
  EXPECT_EQ(Send(8, &p), 0);
  EXPECT_EQ(host.indices(), std::vector<int>{kHostReportError});
  EXPECT_EQ(reported, "Something went wrong.");
}

TEST_F(Dispatch, AMissingErrorListReportsAnEmptyText) {
  // Starting as "unset" tells a report with an empty text apart from no report at all. With no
  // list to read, the report is still made.
  std::string reported = "unset";
  host.Before(kHostReportError, [&](const fake::ServiceCall& call) {
    reported = Str255Bytes(*reinterpret_cast<const Str255*>(call.words[0]));
  });
  function.throwOnCompute = true;
  SelectorParams p{};
  p.computeRecorded.settings = Settings();
  EXPECT_EQ(Send(8, &p), 0);
  EXPECT_EQ(reported, "");
}

// Here the second exception starts while the first is being handled. It too must stop inside the
// dispatch, because the caller is a host that expects a plain integer answer.
TEST_F(Dispatch, AnExceptionWhileReportingDoesNotLeaveTheEntry) {
  host.Before(kHostReportError,
              [](const fake::ServiceCall&) { throw std::runtime_error("report failed"); });
  function.throwOnCompute = true;
  SelectorParams p{};
  p.computeRecorded.settings = Settings();
  // Starts at -1, so the 0 checked below can only have come from Send returning.
  intptr_t answer = -1;
  EXPECT_NO_THROW(answer = Send(8, &p));
  EXPECT_EQ(answer, 0);
}

}  // namespace
