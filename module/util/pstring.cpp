/*
 * Copies, orders and joins length-prefixed strings, and builds them from codes and numbers.
 * Copying moves just the length byte and the characters it counts, so later bytes of the
 * destination keep their old values. The concatenations share one helper that assembles the text
 * in a scratch string.
 */
#include "util/pstring.h"

#include <cstring>
#include <initializer_list>

#include "toolbox/numbers.h"

void Str255Copy(Str255& destination, const Str255& source) {
  std::memmove(destination.bytes, source.bytes, size_t(Str255Length(source)) + 1);
}

void Str255CopyBounded(uint8_t* destination, const Str255& source, uint32_t capacity) {
  const uint32_t whole = uint32_t(Str255Length(source)) + 1;
  if (whole <= capacity) {
    std::memmove(destination, source.bytes, whole);
    return;
  }
  if (capacity == 0) return;
  std::memmove(destination, source.bytes, capacity);
  // The copied length byte still counts the whole source: with capacity 32, a 40-character source
  // must end up with length 31.
  destination[0] = uint8_t(capacity - 1);
}

int16_t Str255Compare(const Str255& a, const Str255& b) {
  if (Str255Length(a) != Str255Length(b)) return int16_t(Str255Length(a) - Str255Length(b));
  for (int i = 1; i <= Str255Length(a); ++i) {
    if (a.bytes[i] != b.bytes[i]) return int16_t(a.bytes[i] - b.bytes[i]);
  }
  return 0;
}

namespace {

Str255& Join(Str255& destination, std::initializer_list<const Str255*> pieces) {
  Str255 scratch;
  size_t length = 0;
  for (const Str255* piece : pieces) {
    if (piece == nullptr) continue;
    const size_t room = 255 - length;
    // With 250 characters already joined, a 10-character piece gives its first 5, and later pieces
    // give nothing.
    const size_t taken = Str255Length(*piece) < room ? Str255Length(*piece) : room;
    std::memcpy(scratch.bytes + 1 + length, piece->bytes + 1, taken);
    length += taken;
  }
  scratch.bytes[0] = uint8_t(length);
  // Written after the last piece is read; building in place would spoil a destination that is also
  // a later piece.
  std::memcpy(destination.bytes, scratch.bytes, length + 1);
  return destination;
}

}  // namespace

Str255& Str255Concat(Str255& destination, const Str255* a, const Str255* b) {
  return Join(destination, {a, b});
}
Str255& Str255Concat(Str255& destination, const Str255* a, const Str255* b, const Str255* c) {
  return Join(destination, {a, b, c});
}
Str255& Str255Concat(Str255& destination, const Str255* a, const Str255* b, const Str255* c,
                     const Str255* d) {
  return Join(destination, {a, b, c, d});
}

Str255 Str255FromOSType(OSType code) {
  Str255 result;
  result.bytes[0] = 4;
  for (int i = 0; i < 4; ++i) result.bytes[i + 1] = uint8_t(code >> (24 - 8 * i));
  return result;
}

Str255 Str255FromNumber(int32_t value) {
  Str255 result;
  NumToString(value, result);
  return result;
}
