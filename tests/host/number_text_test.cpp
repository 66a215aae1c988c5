// The texts the host makes: template parameters, numbers and prefix letters.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "hostkit/number_text.h"

namespace {

using hostkit::InsertParam;
using hostkit::NumberText;
using hostkit::ParseNumber;
using hostkit::PrefixChar;

// The cut falls on the finished text, not on the parameter alone: "x" and 254 of the 300 p's make
// 255, and the closing "y" is lost. A lone "^" is no mark, and a second "^0" stays as it is.
TEST(InsertParamTest, ReplacesTheFirstMarkAndCutsTo255) {
  struct Case {
    std::string text, parameter, expected;
  };
  const Case cases[] = {
      {"RMS of ^0", "EMG", "RMS of EMG"},
      {"^0 and ^0", "A", "A and ^0"},
      {"no mark", "A", "no mark"},
      {"^0", "", ""},
      {"^", "A", "^"},
      {"x^0y", std::string(300, 'p'), "x" + std::string(254, 'p')},
  };
  for (const Case& c : cases) EXPECT_EQ(InsertParam(c.text, c.parameter), c.expected) << c.text;
}

// Digits count from the first nonzero one, so 12345 at 3 gives 12300 and 999.6 rounds up to 1000.
// A digit count below one works as one: 0.26 at -4 gives 0.3. Minus zero loses its sign, and
// infinity is the single Mac Roman byte 0xB0.
TEST(NumberTextTest, SignificantDigitsWithoutTrailingZeros) {
  struct Case {
    double value;
    int digits;
    std::string expected;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {0.02, 3, "0.02"},
      {20, 3, "20"},
      {1.0 / 3, 3, "0.333"},
      {12345, 3, "12300"},
      {999.6, 3, "1000"},
      {-2.5, 3, "-2.5"},
      {0.00001, 5, "0.00001"},
      {3600, 5, "3600"},
      {1.23456789, 5, "1.2346"},
      {0, 3, "0"},
      {-0.0, 3, "0"},
      {1.5e-7, 3, "1.5e-7"},
      {2e20, 3, "2e+20"},
      {123456789012345.0, 3, "123000000000000"},
      {7, 0, "7"},
      {0.26, -4, "0.3"},
      {std::nan(""), 3, "NaN"},
      {inf, 3, "\xB0"},
      {-inf, 3, "-\xB0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NumberText(c.value, c.digits), c.expected) << c.value << " with " << c.digits;
  }
}

// The whole text must be a decimal number, with spaces around it allowed. The strtod family would
// take "inf", "nan" and "0x10", and would stop quietly after the 12 of "12abc"; here they all give
// no value.
TEST(ParseNumberTest, OnlyWholePlainNumbers) {
  struct Case {
    std::string text;
    std::optional<double> expected;
  };
  const Case cases[] = {
      {"1", 1.0},
      {" 0.5 ", 0.5},
      {"-2.25", -2.25},
      {"+3", 3.0},
      {"1e-3", 0.001},
      {".5", 0.5},
      {"5.", 5.0},
      {"1E2", 100.0},
      {"", std::nullopt},
      {"abc", std::nullopt},
      {"1.2.3", std::nullopt},
      {"12abc", std::nullopt},
      {"inf", std::nullopt},
      {"nan", std::nullopt},
      {"0x10", std::nullopt},
      {"1e", std::nullopt},
      {"-", std::nullopt},
      {".", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseNumber(c.text), c.expected) << '"' << c.text << '"';
}

// Powers between the steps, such as 1, and beyond them, such as 15, give a space, as zero does.
// The letter is a single Mac Roman byte, so micro is 0xB5.
TEST(PrefixCharTest, MultiplesOfThreeFromPicoToTera) {
  const std::pair<int, uint8_t> cases[] = {
      {3, 'k'},  {6, 'M'},   {9, 'G'}, {12, 'T'}, {-3, 'm'}, {-6, 0xB5},
      {-9, 'n'}, {-12, 'p'}, {0, ' '}, {1, ' '},  {15, ' '}, {-15, ' '},
  };
  for (auto [power, letter] : cases) EXPECT_EQ(PrefixChar(power), letter) << power;
}

}  // namespace
