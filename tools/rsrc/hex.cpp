/*
 * Converts bytes to hex text and back; FromHex reads whatever ToHex writes.
 */
#include "hex.h"

#include <cctype>

#include "source_error.h"

namespace {

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string ToHex(const std::vector<uint8_t>& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (uint8_t byte : bytes) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0xF];
  }
  return text;
}

std::vector<uint8_t> FromHex(std::string_view text) {
  std::vector<uint8_t> bytes;
  // The value -1 means that no digit is waiting, since 0 is a digit's own value.
  int high = -1;  // the first digit of a pair, once read
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // White space is skipped only while no digit waits: "3f 0a" is read, but "3 f" fails at
    // character 2.
    if (std::isspace(static_cast<unsigned char>(c)) && high < 0) continue;
    const int value = DigitValue(c);
    if (value < 0) {
      throw SourceError("character " + std::to_string(i + 1) + " of the hex text is not " +
                        (high < 0 ? "a hex digit" : "the second hex digit of a byte"));
    }
    if (high < 0) {
      high = value;
    } else {
      // For "3f", high is 3 and value is 15, giving 3 * 16 + 15 = 63.
      bytes.push_back(uint8_t(high << 4 | value));
      high = -1;
    }
  }
  if (high >= 0) throw SourceError("the hex text ends in the middle of a byte");
  return bytes;
}
