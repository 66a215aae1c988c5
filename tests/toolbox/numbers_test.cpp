/*
 * Runs one table of doubles through roundtol and NumToString. Halves round away from zero, results
 * beyond the int32_t range stop at its ends, and NaN becomes 0. NumToString is given the table's
 * expected integer, not what roundtol returned, so a fault in one does not hide or imitate a fault
 * in the other.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "toolbox/numbers.h"
#include "toolbox/text.h"

namespace {

struct RoundingCase {
  double value;
  int32_t rounded;
  const char* text;  // NumToString of the rounded value
};

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr double kInf = std::numeric_limits<double>::infinity();

// 0.49999999999999994 is the double just below 0.5: adding 0.5 and truncating would yield 1, since
// the sum rounds up to 1.0.
const RoundingCase kCases[] = {
    {0.0, 0, "0"},
    {-0.0, 0, "0"},
    {0.49999999999999994, 0, "0"},
    {0.5, 1, "1"},
    {-0.5, -1, "-1"},
    {1.5, 2, "2"},
    {-1.5, -2, "-2"},
    {2.5, 3, "3"},
    {-2.5, -3, "-3"},
    {2.4999, 2, "2"},
    {-2.5001, -3, "-3"},
    {0.02 / 0.0001, 200, "200"},
    {3900.0, 3900, "3900"},
    {-3800.0, -3800, "-3800"},
    {2147483646.5, kMax, "2147483647"},
    {2147483647.5, kMax, "2147483647"},
    {1e300, kMax, "2147483647"},
    {kInf, kMax, "2147483647"},
    {-2147483647.5, kMin, "-2147483648"},
    {-2147483648.7, kMin, "-2147483648"},
    {-kInf, kMin, "-2147483648"},
    {std::nan(""), 0, "0"},
};

TEST(Numbers, RoundtolAndNumToString) {
  for (const RoundingCase& c : kCases) {
    SCOPED_TRACE(testing::Message() << "value " << c.value);
    EXPECT_EQ(roundtol(c.value), c.rounded);
    Str255 text;
    NumToString(c.rounded, text);
    EXPECT_EQ(Str255Bytes(text), c.text);
  }
}

}  // namespace
