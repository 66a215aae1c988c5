/*
 * Builds the quoted prefix byte by byte, so the limit and the reported total count input bytes,
 * not escaped output.
 */
#include "io/quoted_text.h"

#include <cstdio>

namespace modhost {

namespace {

constexpr size_t kQuotedCharacters = 40;

}  // namespace

std::string QuotedText(std::string_view text) {
  std::string quoted = "\"";
  for (size_t i = 0; i < text.size() && i < kQuotedCharacters; ++i) {
    // Where char is signed, a UTF-8 byte above 0x7F would be negative without the cast and pass
    // for a control character.
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      quoted += escaped;
    } else {
      quoted += char(c);
    }
  }
  quoted += '"';
  if (text.size() > kQuotedCharacters) {
    quoted += " (the first " + std::to_string(kQuotedCharacters) + " of " +
              std::to_string(text.size()) + " characters)";
  }
  return quoted;
}

}  // namespace modhost
