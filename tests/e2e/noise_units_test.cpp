// The units of a Noise channel through Main2: a standard deviation keeps the source's units
// without offset; a power squares them and moves factors of 1000 into an exponent mark.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "module_host.h"

namespace {

using hostkit::Function;

struct UnitsCase {
  const char* what;
  int16_t outputKind;
  bool valid;
  double scale;
  std::string unit;  // UTF-8
  double range;      // channel information of the source
  double expectedScale;
  std::string expectedUnit;  // MacRoman
  bool expectedValid;
  double expectedOffset;
};

// A gain of 1.024 makes gain * 0.9765625 exactly 1, so that the square of the scale is the
// magnitude tested against 5000 and 0.005.
constexpr double kUnitGain = 1.024;

class NoiseUnits : public ModuleHostTest {};

std::string Text(const uint8_t* field) {
  return std::string(reinterpret_cast<const char*>(field + 1), field[0]);
}

TEST_F(NoiseUnits, Cases) {
  const double root5000 = std::sqrt(5000.0);
  const double root0005 = std::sqrt(0.005);
  const UnitsCase cases[] = {
      {"deviation, valid", 0, true, 2.0, "mV", 0, 2.0, "mV", true, 0.0},
      {"deviation, not valid", 0, false, 2.0, "mV", 0, 2.0, "mV", false, 3.0},
      {"power, one letter", 1, true, 2.0, "V", 0, 4.0, "V^2_", true, 0.0},
      {"power, above 5000", 1, true, 100.0, "V", 0, 10.0,
       "\xC5"
       "3_V^2_",
       true, 0.0},
      {"power, below 0.005", 1, true, 0.01, "V", 0, 0.1, "\xC5-3_V^2_", true, 0.0},
      {"power, exactly 5000", 1, true, root5000, "V", 0, 5000.0, "V^2_", true, 0.0},
      {"power, exactly 0.005", 1, true, root0005, "V", 0, 0.005, "V^2_", true, 0.0},
      {"power, no unit", 1, true, 2.0, "", 0, 4.0, "", true, 0.0},
      {"power, no-unit mark", 1, true, 2.0, "\u00A0", 0, 4.0, "\xCA", true, 0.0},
      {"power, 23 characters", 1, true, 2.0, "abcdefghijklmnopqrstuvw", 0, 4.0,
       "abcdefghijklmnopqrstuvw^2", true, 0.0},
      {"power, not valid", 1, false, 7.0, "", 2.048, 4.0, "^2_", true, 0.0},
  };
  // Each case has a source channel and a Noise channel of its own.
  for (const UnitsCase& c : cases) {
    const int16_t source = doc().addChannel(std::string("Source ") + c.what);
    doc().addChannel(std::string("Noise ") + c.what);
    ScalingInfo scaling = hostkit::MakeScaling(3.0, c.scale, c.unit);
    scaling.valid = c.valid;
    doc().setDefaultScaling(source, scaling);
    doc().setDefaultChannelInfo(source, hostkit::MakeChannelInfo(c.range, kUnitGain));
  }
  doc().addStretch(0.001, std::vector<std::vector<float>>(size_t(doc().channelCount()), {1, 2}));
  int16_t source = 1;
  for (const UnitsCase& c : cases) {
    SCOPED_TRACE(c.what);
    const int16_t channel = int16_t(source + 1);
    ASSERT_TRUE(host().showFunction(channel, Function::Noise));
    host().applySetting(channel, 8193, source);
    host().applySetting(channel, 8198, c.outputKind);
    const UnitsInfo units = host().units(channel, 1);
    const double scale = units.scale, offset = units.offset;
    EXPECT_NEAR(scale, c.expectedScale, 1e-12 * c.expectedScale);
    EXPECT_EQ(offset, c.expectedOffset);
    EXPECT_EQ(Text(units.unitText), c.expectedUnit);
    EXPECT_EQ(units.valid != 0, c.expectedValid);
    source = int16_t(source + 2);
  }
}

}  // namespace
