// Hexadecimal text of bytes, as the "bytes" content of resource sources holds it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Two lowercase hex digits per byte, nothing between.
std::string ToHex(const std::vector<uint8_t>& bytes);

// Pairs of hex digits in either case; white space between pairs is ignored. Throws
// SourceError naming the first character that does not belong.
std::vector<uint8_t> FromHex(std::string_view text);
