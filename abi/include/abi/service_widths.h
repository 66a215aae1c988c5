// The widths of the small integers that cross the service table. Every one travels as a full
// 32-bit word; only the bits of its width count.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

enum class Width : uint8_t {
  kWhole,  // passed as it is: a full word, a pointer, a double or a record
  kS16,    // the low 16 bits, sign-extended
  kU16,    // the low 16 bits, zero-extended
  kByte,   // the low 8 bits
  kBool,   // results only: the low 8 bits, nonzero meaning true
};

struct ServiceArgument {
  Width width;
  std::string_view name;
};

template <typename... Arguments>
constexpr std::array<ServiceArgument, sizeof...(Arguments)> ServiceArguments(
    Arguments... arguments) {
  return {arguments...};
}
