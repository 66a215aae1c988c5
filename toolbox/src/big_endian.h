// Big-endian integers stored as bytes, for records laid out byte for byte in files.
#pragma once

#include <cstdint>

// Each struct keeps its number most significant byte first and converts with shifts, so the stored
// bytes are the same whatever the machine's own byte order.
struct Be16 {
  uint8_t bytes[2];

  uint16_t get() const { return uint16_t((bytes[0] << 8) | bytes[1]); }
  void set(uint16_t value) {
    bytes[0] = uint8_t(value >> 8);
    bytes[1] = uint8_t(value);
  }
};

struct Be24 {
  uint8_t bytes[3];

  uint32_t get() const { return (uint32_t(bytes[0]) << 16) | (uint32_t(bytes[1]) << 8) | bytes[2]; }
  // Bits above the low 24 are dropped: 0x01020304 is stored as 02 03 04.
  void set(uint32_t value) {
    bytes[0] = uint8_t(value >> 16);
    bytes[1] = uint8_t(value >> 8);
    bytes[2] = uint8_t(value);
  }
};

struct Be32 {
  uint8_t bytes[4];

  uint32_t get() const {
    return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) |
           bytes[3];
  }
  void set(uint32_t value) {
    bytes[0] = uint8_t(value >> 24);
    bytes[1] = uint8_t(value >> 16);
    bytes[2] = uint8_t(value >> 8);
    bytes[3] = uint8_t(value);
  }
};

// Size and alignment 1 mean that records built from these get no padding.
static_assert(sizeof(Be16) == 2 && alignof(Be16) == 1);
static_assert(sizeof(Be24) == 3 && alignof(Be24) == 1);
static_assert(sizeof(Be32) == 4 && alignof(Be32) == 1);
