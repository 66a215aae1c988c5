// The services of memory, strings, numbers, busy state, abort and environment, with their
// test knobs.
#include <gmock/gmock.h>

#include <cstring>

#include "fake_module.h"
#include "toolbox/memory.h"
#include "toolbox/resource_file.h"
#include "toolbox/text.h"

namespace hostkit_test {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;

// Turns the Mac Roman bytes of a Str255 into UTF-8, so that they compare equal to the literals in
// this file.
std::string Text(const Str255& text) {
  return MacRomanToUtf8(Str255Bytes(text));
}

// The refused size of -1 does not count as an allocation: the knob is at 2, the first handle of 8
// bytes is number one and the next is the one that fails. The third succeeds, so the knob fails a
// single allocation, and a size of zero gives a real handle.
TEST_F(HostTest, NewHandleRefusesNegativeSizesAndFailsOnRequest) {
  host_->knobs().failAllocationAt = 2;
  inCall([](const HostServiceTable* t) {
    EXPECT_EQ(Service<kHostNewHandle>(t)(-1), nullptr);
    Handle first = Service<kHostNewHandle>(t)(8);
    Handle second = Service<kHostNewHandle>(t)(8);
    Handle third = Service<kHostNewHandle>(t)(0);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(second, nullptr) << "the second allocation from the knob fails";
    EXPECT_NE(third, nullptr);
    EXPECT_EQ(GetHandleSize(first), 8);
    Service<kHostDisposeHandle>(t)(first);
    Service<kHostDisposeHandle>(t)(third);
  });
}

// Polls are counted from one, and the knob answers a single poll: the third gives 1 and the fourth
// 0 again. The flag works apart from the count, so the fifth poll answers 1 once it is set.
TEST_F(HostTest, UserAbortedAnswersTheKnobAndTheFlag) {
  host_->knobs().abortAtPoll = 3;
  std::vector<int32_t> polls;
  inCall([&](const HostServiceTable* t) {
    for (int i = 0; i < 4; ++i) polls.push_back(Service<kHostUserAborted>(t)());
  });
  EXPECT_THAT(polls, ElementsAre(0, 0, 1, 0));
  host_->abortFlag() = true;
  inCall([](const HostServiceTable* t) { EXPECT_EQ(Service<kHostUserAborted>(t)(), 1); });
}

// Begin and End carry no value of their own and are passed on with 0; the two cursor services pass
// on their argument.
TEST_F(HostTest, BusyServicesFeedTheProgressCallback) {
  std::vector<std::pair<hostkit::BusyEvent, int32_t>> events;
  host_->knobs().progress = [&](hostkit::BusyEvent event, int32_t value) {
    events.emplace_back(event, value);
  };
  inCall([](const HostServiceTable* t) {
    Service<kHostBeginBusy>(t)();
    Service<kHostShowBusyCursor>(t)(4);
    Service<kHostSpinBusyCursor>(t)(15);
    Service<kHostEndBusy>(t)();
  });
  using hostkit::BusyEvent;
  EXPECT_THAT(events, ElementsAre(Pair(BusyEvent::Begin, 0), Pair(BusyEvent::ShowCursor, 4),
                                  Pair(BusyEvent::SpinCursor, 15), Pair(BusyEvent::End, 0)));
}

TEST_F(HostTest, EnvironmentAnswersChannelCountAndFlags) {
  host_->document().addChannel("A");
  host_->document().addChannel("B");
  // Each use makes a new entry call, so the second one shows that the knob is read when the
  // service is called and not when the host is set up.
  auto ask = [this] {
    std::vector<intptr_t> answers;
    inCall([&](const HostServiceTable* t) {
      answers = {Service<kHostGetValue>(t)(1539), Service<kHostQueryFlag>(t)(56),
                 Service<kHostQueryFlag>(t)(57)};
    });
    return answers;
  };
  // In order: the channel count, then flags 56 and 57. The sampling knob moves flag 56 and leaves
  // 57 at 0.
  EXPECT_THAT(ask(), ElementsAre(2, 0, 0));
  host_->knobs().samplingFlag = true;
  EXPECT_THAT(ask(), ElementsAre(2, 1, 0));
}

TEST_F(HostTest, GetDocumentMayAnswerNullAndServicesThenAnswerNothing) {
  host_->document().addChannel("A");
  // The document does have a channel and samples, so the empty answers below come from the null
  // reference and not from an empty document.
  host_->document().addStretch(0.001, {{1, 2}});
  host_->knobs().documentAvailable = false;
  inCall([](const HostServiceTable* t) {
    DocumentRef doc = Service<kHostGetDocument>(t)(1);
    EXPECT_EQ(doc, nullptr);
    EXPECT_EQ(Service<kHostBlockCount>(t)(doc), 0);
    EXPECT_EQ(Service<kHostGetRawData>(t)(doc, 1, 1), nullptr);
    // Starting from -7, a value the range is not expected to hold, shows whether the service wrote
    // to the variables.
    int32_t first = -7, last = -7;
    Service<kHostGetRange>(t)(doc, 0, &first, &last);
    EXPECT_EQ(first, -7) << "a record not filled keeps what the caller put in";
  });
}

TEST_F(HostTest, StringServicesReadListsNamesAndTemplates) {
  host_->document().addChannel("EMG", "EMG µV");
  host_->assignExtensionRefs();
  std::vector<uint8_t> bytes = EncodeStringList({"Noise", "Second \xB5"});
  // The list is given to the service as a plain handle with the encoded bytes copied in. The test
  // owns it and disposes of it after the call.
  Handle list = NewHandle(int32_t(bytes.size()));
  std::memcpy(*list, bytes.data(), bytes.size());
  inCall([&](const HostServiceTable* t) {
    // The text starts as "junk" so that an empty result proves the service wrote it. The list has
    // two items, and item 3, past its end, gives an empty text rather than the old one.
    Str255 text = MakeStr255("junk");
    Service<kHostGetIndString>(t)(list, 2, &text);
    EXPECT_EQ(Text(text), "Second µ");
    Service<kHostGetIndString>(t)(list, 3, &text);
    EXPECT_EQ(Text(text), "");
    text = MakeStr255("junk");
    Service<kHostGetIndString>(t)(nullptr, 1, &text);
    EXPECT_EQ(Text(text), "") << "a null list gives an empty text";

    // The title is the second text given to addChannel, the name the first.
    Service<kHostGetChannelTitle>(t)(1, &text);
    EXPECT_EQ(Text(text), "EMG µV");
    Service<kHostGetChannelName>(t)(1, &text);
    EXPECT_EQ(Text(text), "EMG");
    Service<kHostGetExtensionName>(t)(host_->extensionRef(Function::Noise), &text);
    EXPECT_EQ(Text(text), "Noise");

    Str255 title = MakeStr255("RMS of ^0");
    Str255 parameter = MakeStr255("EMG");
    // The title is changed in place; the parameter is only read.
    Service<kHostInsertParam>(t)(&title, &parameter);
    EXPECT_EQ(Text(title), "RMS of EMG");
    EXPECT_EQ(Text(Service<kHostNumberToString>(t)(0.0200001, 3, 1)), "0.02");
    Str255 number = MakeStr255(" 2.5e-3 ");
    EXPECT_EQ(Service<kHostStringToNumber>(t)(&number), 0.0025);
    // Text that is no number gives 0.0, so a caller cannot tell it from a typed zero by the
    // answer.
    number = MakeStr255("abc");
    EXPECT_EQ(Service<kHostStringToNumber>(t)(&number), 0.0);
    EXPECT_EQ(Service<kHostPrefixChar>(t)(-6), 0xB5);
  });
  DisposeHandle(list);
}

TEST_F(HostTest, ReportedErrorsAreCollectedInOrderAsUtf8) {
  // The texts are sent as Mac Roman, where 0xB5 is the micro sign, and are read back from the host
  // as UTF-8.
  inCall([](const HostServiceTable* t) {
    Str255 first = MakeStr255("RMS: Out of memory.");
    Str255 second = MakeStr255("Window \xB5s");
    Service<kHostReportError>(t)(&first);
    Service<kHostReportError>(t)(&second);
  });
  EXPECT_THAT(host_->reportedErrors(), ElementsAre("RMS: Out of memory.", "Window µs"));
}

// The answer is null when no dialog has been provided, and a module has to be ready for that.
TEST_F(HostTest, DialogServicesWaitForADialog) {
  inCall([](const HostServiceTable* t) { EXPECT_EQ(Service<kHostLoadDialog>(t)(3910), nullptr); });
  EXPECT_TRUE(host_->breaches().empty()) << "asking for a dialog is allowed";
}

}  // namespace
}  // namespace hostkit_test
