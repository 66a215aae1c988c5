/*
 * Tests the conversion between UTF-8 and MacRoman and the length-prefixed Str255. Conversion to
 * MacRoman is strict and throws std::invalid_argument for malformed input and for characters the
 * set lacks, whereas MakeStr255 quietly cuts what does not fit.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "toolbox/text.h"

namespace {

TEST(MacRoman, SymbolsOfTheModuleTextsMapBothWays) {
  const struct {
    const char* utf8;
    const char* macRoman;
  } cases[] = {
      {"\u221E", "\xB0"},  // infinity
      {"\u00A0", "\xCA"},  // no-break space
      {"\u2248", "\xC5"},  // almost equal
      {"\u00B5", "\xB5"},  // micro sign
      {"\u00B1", "\xB1"},  // plus-minus
      {"\u2026", "\xC9"},  // ellipsis
      {"\u20AC", "\xDB"},  // euro
      {"10 ms (100 Hz)", "10 ms (100 Hz)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(Utf8ToMacRoman(c.utf8), c.macRoman);
    EXPECT_EQ(MacRomanToUtf8(c.macRoman), c.utf8);
  }
}

TEST(MacRoman, EveryByteRoundTripsThroughUtf8) {
  std::string all;
  // Byte 0 is included, so the conversions must go by the string's length and not stop at a zero.
  for (int b = 0; b < 256; ++b) all += char(b);
  EXPECT_EQ(Utf8ToMacRoman(MacRomanToUtf8(all)), all);
}

TEST(MacRoman, RefusalNamesTheCharacterOrTheMalformedByte) {
  // Positions count from 0 and point at the first byte of the bad sequence: in "ab\xC3" the
  // unfinished character starts at byte 2. Well-formed characters without a MacRoman equivalent
  // are named by code point instead.
  const struct {
    const char* utf8;
    const char* message;
  } cases[] = {
      {"ok \u2603", "U+2603"},
      {"V\u00B2/Hz", "U+00B2"},  // superscript two is not in MacRoman
      {"ab\xC3", "malformed UTF-8 at byte 2"},
      {"\xC0\xAF", "malformed UTF-8 at byte 0"},          // overlong slash
      {"x\xED\xA0\x80", "malformed UTF-8 at byte 1"},     // surrogate
      {"\xF4\x90\x80\x80", "malformed UTF-8 at byte 0"},  // beyond U+10FFFF
      {"\xFF", "malformed UTF-8 at byte 0"},
      {"\x80", "malformed UTF-8 at byte 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8);
    try {
      Utf8ToMacRoman(c.utf8);
      ADD_FAILURE() << "accepted";
    } catch (const std::invalid_argument& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
  }
}

TEST(Str255Text, KeepsAtMost255Bytes) {
  const std::string longText(300, 'x');
  Str255 text = MakeStr255(longText);
  // The first byte holds the length, so 300 characters are cut to the 255 it can express.
  EXPECT_EQ(text.bytes[0], 255);
  EXPECT_EQ(Str255Bytes(text), longText.substr(0, 255));
  EXPECT_EQ(Str255Bytes(MakeStr255("\xB0 s")), "\xB0 s");
  EXPECT_EQ(Str255Bytes(MakeStr255("")), "");
}

}  // namespace
