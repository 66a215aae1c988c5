// Bounds-checked reads of fixed-size records from one named area of a byte buffer.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <type_traits>

#include "toolbox/resource_file.h"

class ByteReader {
 public:
  ByteReader(std::span<const uint8_t> bytes, std::string area)
      : bytes_(bytes), area_(std::move(area)) {}

  uint64_t size() const { return bytes_.size(); }

  // Whether count bytes starting at offset lie inside the area (without overflow).
  bool Holds(uint64_t offset, uint64_t count) const {
    return offset <= bytes_.size() && count <= bytes_.size() - offset;
  }

  // The record at offset; throws ResourceFormatError naming what when it does not fit.
  template <typename Record>
  Record Read(uint64_t offset, const std::string& what) const {
    static_assert(std::is_trivially_copyable_v<Record>);
    Require(offset, sizeof(Record), what);
    Record record;
    std::memcpy(&record, bytes_.data() + offset, sizeof(Record));
    return record;
  }

  // count bytes at offset; throws ResourceFormatError naming what when they do not fit.
  std::span<const uint8_t> Bytes(uint64_t offset, uint64_t count, const std::string& what) const {
    Require(offset, count, what);
    return bytes_.subspan(size_t(offset), size_t(count));
  }

 private:
  void Require(uint64_t offset, uint64_t count, const std::string& what) const {
    if (!Holds(offset, count)) {
      throw ResourceFormatError(what + " (" + std::to_string(count) +
                                (count == 1 ? " byte" : " bytes") + " at offset " +
                                std::to_string(offset) + ") lies outside " + area_ + " of " +
                                std::to_string(bytes_.size()) + " bytes");
    }
  }

  std::span<const uint8_t> bytes_;
  std::string area_;
};
