// Length-prefixed string operations and the numeric clamps.
#include <gtest/gtest.h>

#include <string>

#include "toolbox/text.h"
#include "util/pstring.h"

namespace {

// The tests run the length-prefixed string helpers and the clamps on plain values, with no host
// involved. A Str255 holds its length in byte 0 and at most 255 characters after it, and the cases
// concentrate on that limit, on aliasing and on unsigned bytes. Results are turned into
// std::string through this helper so that a failure prints readable text.
std::string Text(const Str255& s) {
  return Str255Bytes(s);
}

TEST(Str255Concat, JoinsPiecesCutAt255Characters) {
  const Str255 abc = MakeStr255("abc");
  const Str255 a200 = MakeStr255(std::string(200, 'a'));
  const Str255 b200 = MakeStr255(std::string(200, 'b'));
  const Str255 full = MakeStr255(std::string(255, 'f'));
  struct Case {
    const Str255* a;
    const Str255* b;
    const Str255* c;
    const Str255* d;
    std::string expected;
  } cases[] = {
      {&abc, nullptr, nullptr, nullptr, "abc"},
      {nullptr, nullptr, nullptr, nullptr, ""},
      {&a200, &b200, nullptr, nullptr, std::string(200, 'a') + std::string(55, 'b')},
      {&full, &abc, &abc, &abc, std::string(255, 'f')},
      {&abc, &abc, &abc, &abc, "abcabcabcabc"},
  };
  // Null pieces add nothing, and joining stops at 255 characters: 200 a's leave room for only 55
  // of the 200 b's, and a full string takes nothing more.
  for (const Case& c : cases) {
    Str255 out;
    EXPECT_EQ(Text(Str255Concat(out, c.a, c.b, c.c, c.d)), c.expected);
  }
  Str255 out;
  EXPECT_EQ(Text(Str255Concat(out, &abc, &abc, &abc)), "abcabcabc");
}

TEST(Str255Concat, TheDestinationMayBeAPiece) {
  Str255 ab = MakeStr255("ab");
  const Str255 cd = MakeStr255("cd");
  EXPECT_EQ(Text(Str255Concat(ab, &ab, &cd)), "abcd");
  Str255 x = MakeStr255("x");
  // Here the destination is the second piece, so its old text must survive until after "cd" has
  // been placed in front of it.
  EXPECT_EQ(Text(Str255Concat(x, &cd, &x)), "cdx");
}

TEST(Str255Compare, OrdersByLengthThenUnsignedCharacters) {
  struct Case {
    std::string a, b;
    int expected;
  } cases[] = {
      {"b", "ab", -1}, {"ab", "ac", -1}, {"\xCA", "", 1}, {"same", "same", 0}, {"\xFF", "a", 0x9E},
  };
  // The result is a difference, not just a sign: "b" against "ab" gives 1 - 2 = -1 from the
  // lengths, and 0xFF against 'a' gives 255 - 97 = 0x9E, which signed characters would not.
  for (const Case& c : cases) {
    EXPECT_EQ(Str255Compare(MakeStr255(c.a), MakeStr255(c.b)), c.expected) << c.a << " " << c.b;
  }
}

TEST(Str255CopyBounded, CutsToTheCapacityLessTheLengthByte) {
  uint8_t field[28];
  // The filler makes a write past the end visible: capacity 26 is one length byte plus 25
  // characters, so index 26 must keep 0xEE.
  std::fill(std::begin(field), std::end(field), uint8_t(0xEE));
  Str255CopyBounded(field, MakeStr255(std::string(30, 'x')), 26);
  EXPECT_EQ(field[0], 25);
  EXPECT_EQ(field[25], 'x');
  EXPECT_EQ(field[26], 0xEE) << "nothing is written past the capacity";
  Str255CopyBounded(field, MakeStr255(std::string(25, 'y')), 26);
  EXPECT_EQ(field[0], 25);
  EXPECT_EQ(field[25], 'y');
}

TEST(Str255Copy, CopiesTheLengthByteAndTheCharacters) {
  Str255 out = MakeStr255("longer text");
  Str255Copy(out, MakeStr255("hi"));
  EXPECT_EQ(Text(out), "hi");
}

TEST(Str255Conversions, CodesAndNumbers) {
  EXPECT_EQ(Text(Str255FromOSType(FourCharCode("DLOG"))), "DLOG");
  EXPECT_EQ(Text(Str255FromOSType(FourCharCode("STR#"))), "STR#");
  EXPECT_EQ(Text(Str255FromNumber(3800)), "3800");
  EXPECT_EQ(Text(Str255FromNumber(-12)), "-12");
  // INT32_MIN has no positive counterpart in 32 bits, so a conversion that simply negates its
  // input would overflow here.
  EXPECT_EQ(Text(Str255FromNumber(INT32_MIN)), "-2147483648");
}

TEST(Clamps, HighWinsOverLow) {
  EXPECT_EQ(ClampInt32(0, 1, 9), 1);
  EXPECT_EQ(ClampInt32(12, 1, 9), 9);
  EXPECT_EQ(ClampInt32(-5, 1, 9), 1);
  EXPECT_EQ(ClampDouble(5000, 0.00001, 3600), 3600);
  EXPECT_EQ(ClampDouble(0, 0.00001, 3600), 0.00001);
  EXPECT_EQ(MinInt32(-3, 2), -3);
  EXPECT_EQ(MaxInt32(-3, 2), 2);
}

}  // namespace
