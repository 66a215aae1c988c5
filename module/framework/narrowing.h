// The widths that count on the service interface: small integers travel as 32-bit words;
// these give each value its width on the way out and on the way back.
#pragma once

#include <cstdint>

#include "abi/service_widths.h"

// Sign-extended from the low 16 bits.
constexpr int32_t WordFromSigned16(int32_t value) {
  return int16_t(uint16_t(value & 0xFFFF));
}
// Zero-extended from the low 16 bits.
constexpr int32_t WordFromUnsigned16(int32_t value) {
  return int32_t(value & 0xFFFF);
}
// Zero-extended from the low 8 bits.
constexpr int32_t WordFromByte(int32_t value) {
  return int32_t(value & 0xFF);
}

// A boolean answer counts by its low byte only.
constexpr bool BooleanFromWord(intptr_t word) {
  return (word & 0xFF) != 0;
}
// A one-byte answer: its low 8 bits.
constexpr uint8_t ByteFromWord(intptr_t word) {
  return uint8_t(word & 0xFF);
}
// A 16-bit answer: its low 16 bits, sign-extended.
constexpr int16_t Signed16FromWord(intptr_t word) {
  return int16_t(uint16_t(word & 0xFFFF));
}

// An argument on its way out, at the width the service list gives it.
template <Width W, typename T>
constexpr T PassAt(T value) {
  if constexpr (W == Width::kS16) return WordFromSigned16(value);
  if constexpr (W == Width::kU16) return WordFromUnsigned16(value);
  if constexpr (W == Width::kByte) return WordFromByte(value);
  return value;
}

// A result on its way back, narrowed to the width the service list gives it.
template <Width W, typename T>
constexpr auto NarrowAt(T word) {
  if constexpr (W == Width::kS16) return Signed16FromWord(word);
  if constexpr (W == Width::kByte) return ByteFromWord(word);
  if constexpr (W == Width::kBool) return BooleanFromWord(word);
  if constexpr (W == Width::kWhole) return word;
}
