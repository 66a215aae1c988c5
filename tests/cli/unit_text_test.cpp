// The host's unit texts with their marks, as the plain text modhost writes.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/unit_text.h"

namespace {

TEST(PlainUnitText, MarksBecomePlainText) {
  const struct {
    std::string macRoman;
    std::string plain;
  } cases[] = {
      {"mV", "mV"},
      {"", ""},
      {"\xCA", ""},  // the no-unit mark alone
      {"mV^2_", "mV^2"},
      {"^2_", "^2"},
      {"\xC5"
       "3_mV^2_",
       "10^3 mV^2"},
      {"\xC5"
       "-3_V^2_",
       "10^-3 V^2"},
      {"\xB5V^2_", "\xC2\xB5V^2"},  // MacRoman micro sign to UTF-8
      {"V^2", "V^2"},               // a mark the text cut before its end
      {"\xC5"
       "3",
       "10^3 "},
  };
  for (const auto& c : cases) EXPECT_EQ(modhost::PlainUnitText(c.macRoman), c.plain) << c.macRoman;
}

TEST(PlainUnitText, ReadsTheLengthPrefixedFieldOfAUnitsRecord) {
  UnitsInfo units{};
  const char text[] = "uV^2_";
  units.unitText[0] = 5;
  std::memcpy(units.unitText + 1, text, 5);
  units.unitText[6] = 'X';  // beyond the length: not part of the text
  EXPECT_EQ(modhost::PlainUnitText(units), "uV^2");
  units.unitText[0] = 255;  // a length beyond the field reads no further than the field
  EXPECT_EQ(modhost::PlainUnitText(units).substr(0, 5), "uV^2X");
}

}  // namespace
