// Writing records and length-prefixed texts into resource data, and reading texts back.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "byte_reader.h"
#include "dialog_resource_layout.h"
#include "toolbox/resource_file.h"

template <typename Record>
void AppendRecord(std::vector<uint8_t>& out, const Record& record) {
  static_assert(std::is_trivially_copyable_v<Record>);
  const size_t at = out.size();
  out.resize(at + sizeof(Record));
  std::memcpy(out.data() + at, &record, sizeof(Record));
}

// A length byte and the text; throws ResourceFormatError naming what for a text over 255 bytes.
inline void AppendPascalText(std::vector<uint8_t>& out, const std::string& text,
                             const std::string& what) {
  if (text.size() > 255) {
    throw ResourceFormatError(what + " is " + std::to_string(text.size()) +
                              " bytes; at most 255 fit");
  }
  out.push_back(uint8_t(text.size()));
  out.insert(out.end(), text.begin(), text.end());
}

// The length-prefixed text at offset; advances offset past it.
inline std::string ReadPascalText(const ByteReader& data, uint64_t& offset,
                                  const std::string& what) {
  const uint8_t length = data.Read<LengthByte>(offset, "the length of " + what).length;
  auto text = data.Bytes(offset + sizeof(LengthByte), length, what);
  offset += sizeof(LengthByte) + length;
  return {text.begin(), text.end()};
}

// Throws ResourceFormatError when bytes follow offset, the end of what the data hold.
inline void RequireEnd(const ByteReader& data, uint64_t offset, const std::string& what) {
  if (offset != data.size()) {
    throw ResourceFormatError(std::to_string(data.size() - offset) + " unexpected " +
                              (data.size() - offset == 1 ? "byte follows " : "bytes follow ") +
                              what);
  }
}
