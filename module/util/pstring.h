// Operations on length-prefixed strings (byte 0 the length, then the MacRoman characters),
// and the small numeric helpers the functions share.
#pragma once

#include <cstddef>
#include <cstdint>

#include "abi/types.h"

// A string constant of the module, length byte first.
template <size_t N>
constexpr Str255 PascalString(const char (&text)[N]) {
  static_assert(N - 1 <= 255, "a length-prefixed string holds at most 255 characters");
  Str255 result{};
  result.bytes[0] = uint8_t(N - 1);
  for (size_t i = 0; i + 1 < N; ++i) result.bytes[i + 1] = uint8_t(text[i]);
  return result;
}

constexpr uint8_t Str255Length(const Str255& text) {
  return text.bytes[0];
}

// Copies the length byte and the characters, nothing beyond them.
void Str255Copy(Str255& destination, const Str255& source);

// Copies at most capacity bytes (the length byte included) into destination, which may be a
// smaller text field; a longer source is cut to capacity - 1 characters.
void Str255CopyBounded(uint8_t* destination, const Str255& source, uint32_t capacity);

// Orders by length first, then by the first differing character as an unsigned byte.
int16_t Str255Compare(const Str255& a, const Str255& b);

// Joins the pieces (a null piece is empty), cut at 255 characters. The destination may be one
// of the pieces.
Str255& Str255Concat(Str255& destination, const Str255* a, const Str255* b);
Str255& Str255Concat(Str255& destination, const Str255* a, const Str255* b, const Str255* c);
Str255& Str255Concat(Str255& destination, const Str255* a, const Str255* b, const Str255* c,
                     const Str255* d);

// The four characters of a code, most significant byte first: 'STR#' gives "STR#".
Str255 Str255FromOSType(OSType code);

// Decimal text of a number, with a minus sign when negative.
Str255 Str255FromNumber(int32_t value);

constexpr int32_t MinInt32(int32_t a, int32_t b) {
  return a < b ? a : b;
}
constexpr int32_t MaxInt32(int32_t a, int32_t b) {
  return a > b ? a : b;
}

// high when value is above it, otherwise the larger of value and low.
constexpr int32_t ClampInt32(int32_t value, int32_t low, int32_t high) {
  return value > high ? high : MaxInt32(value, low);
}
constexpr double ClampDouble(double value, double low, double high) {
  return value > high ? high : (low > value ? low : value);
}
