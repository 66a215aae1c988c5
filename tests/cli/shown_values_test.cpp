// Shown values: every length, so that values in the groups of four and in the tail are each
// worked out as value * scale + offset in double, and land where they came from.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/shown_values.h"

namespace {

TEST(ShowValues, EachValueScaledInPlaceInDouble) {
  const float inf = std::numeric_limits<float>::infinity();
  const float quietNaN = std::bit_cast<float>(uint32_t(0xFFC01234));
  const float signallingNaN = std::bit_cast<float>(uint32_t(0x7F800001));
  const std::vector<float> stored = {
      1.0f,  -0.0f,    3.5e-39f,    -2.25f, inf,   0.1f, -inf,    7e37f,         1e-7f,    123.456f,
      -1.0f, quietNaN, 16777217.0f, 0.333f, 42.0f, 0.0f, -1e-40f, signallingNaN, -3.4e38f, 2.5f};
  const struct {
    double scale;
    double offset;
  } cases[] = {
      {1.0, 0.0},         // turns -0 into +0 and quiets a signalling NaN
      {1.0, -0.0},        // keeps -0
      {1e-3, 0.5},        // rounds in double, then once to float
      {1e30, -1.0},       // overflows to infinity
      {-0.1, 1e-40},      // a negative scale and a denormal offset
      {3.0, 16777216.0},  // an offset beyond float's whole numbers
  };
  for (const auto& c : cases) {
    for (size_t length = 0; length <= stored.size(); ++length) {
      std::vector<float> values(stored.begin(), stored.begin() + length);
      modhost::ShowValues(values, c.scale, c.offset);
      for (size_t i = 0; i < length; ++i) {
        const float expected = float(double(stored[i]) * c.scale + c.offset);
        EXPECT_EQ(std::bit_cast<uint32_t>(values[i]), std::bit_cast<uint32_t>(expected))
            << "scale " << c.scale << ", offset " << c.offset << ", length " << length << ", value "
            << i;
      }
    }
  }
}

}  // namespace
