// Integer text and rounding.
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "toolbox/numbers.h"

// Writes integers as length-prefixed decimal text and rounds doubles to integers. The buffer fits
// the longest text, -2147483648, which has 11 characters.
void NumToString(int32_t value, Str255& out) {
  char text[16];
  auto [end, error] = std::to_chars(text, text + sizeof text, value);
  const size_t length = size_t(end - text);
  out.bytes[0] = uint8_t(length);
  std::memcpy(out.bytes + 1, text, length);
}

int32_t roundtol(double value) {
  if (std::isnan(value)) return 0;
  const double rounded = std::round(value);  // halves away from zero, exactly
  // Both limits are tested before the cast, which is undefined for a value out of range;
  // infinities end here too.
  if (rounded >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (rounded <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return int32_t(rounded);
}
