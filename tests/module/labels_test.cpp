// Window-length and rate labels, through a host whose number formatting shows the exact value
// it was given and whose prefix letter of 10^p is "p" followed by nothing else.
#include <gtest/gtest.h>

#include <cstdio>

#include "fake_services.h"
#include "framework/host_table.h"
#include "toolbox/text.h"
#include "util/labels.h"

namespace {

// The fixture installs a fake host whose two formatting services are scripted, so the label text
// shows exactly what the code computed before the host would round it. The tests then compare
// whole labels, the arguments of the formatting call, and the separate number and unit.
class Labels : public ::testing::Test {
 protected:
  Labels() {
    gHostTable = host.table();
    // Seventeen significant digits tell any two doubles apart, which is why expected texts show
    // rounding residue such as 99.999999999999986.
    host.AnswerText(kHostNumberToString, [](const fake::ServiceCall& call) {
      char text[64];
      std::snprintf(text, sizeof text, "%.17g", call.doubles[0]);
      return MakeStr255(text);
    });
    // The answer is set from the requested power just before it is given; any power but 3 or 6
    // would put a visible '?' in the label.
    host.Before(kHostPrefixChar, [this](const fake::ServiceCall& call) {
      host.Answer(kHostPrefixChar, call.words[0] == 3 ? 'k' : call.words[0] == 6 ? 'M' : '?');
    });
  }
  fake::FakeServices host;
};

TEST_F(Labels, WindowLengthsAndRates) {
  struct Case {
    double seconds;
    const char* window;
    const char* rate;
  } cases[] = {
      {0.02, "20 ms", "(50 Hz)"},
      {1.0, "1 s", "(1 Hz)"},
      {0.001, "1 ms", "(1 kHz)"},
      {0.00001, "0.01 ms", "(99.999999999999986 kHz)"},
      {30.0, "30 s", "(2/Min)"},
      {3600.0, "3600 s", "(1/Hr)"},
      {0.0, "0 ms", "(\xB0)"},
      {-1.0, "-1000 ms", "(\xB0)"},
      {1e-10, "1.0000000000000001e-07 ms", "(\xB0)"},
      {1e-9, "1.0000000000000002e-06 ms", "(999.99999999999989 MHz)"},
      {2.5, "2.5 s", "(24/Min)"},
  };
  // Below one second the window is shown in ms (0.02 gives 20 ms). Rates under 1 Hz move to
  // minutes or hours: 2.5 s gives 60 / 2.5 = 24/Min.
  for (const Case& c : cases) {
    EXPECT_EQ(Str255Bytes(WindowLengthLabel(c.seconds)), c.window) << c.seconds;
    EXPECT_EQ(Str255Bytes(RateLabel(c.seconds)), c.rate) << c.seconds;
  }
}

TEST_F(Labels, NumbersAreFormattedWithThreeDigitsAndTheFlag) {
  RateLabel(0.5);
  // 0.5 s is 2 Hz, which needs no prefix letter, so formatting the number is the only service
  // call.
  ASSERT_EQ(host.calls().size(), 1u);
  EXPECT_EQ(host.calls()[0].index, kHostNumberToString);
  EXPECT_EQ(host.calls()[0].words, (std::vector<int64_t>{3, 1}));
}

TEST_F(Labels, RatePartsKeepNumberAndUnitApart) {
  Str255 number;
  Str255 unit;
  RateParts(0.0005, number, unit);
  EXPECT_EQ(Str255Bytes(number), "2");
  EXPECT_EQ(Str255Bytes(unit), " kHz");
  // The strings still hold "2" and " kHz" here, so this also checks that the unit is emptied when
  // there is no rate.
  RateParts(0.0, number, unit);
  EXPECT_EQ(Str255Bytes(number), "\xB0");
  EXPECT_EQ(Str255Bytes(unit), "");
}

}  // namespace
