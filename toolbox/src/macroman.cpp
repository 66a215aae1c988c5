// MacRoman: bytes 0x00-0x7F are ASCII; this table gives the characters of 0x80-0xFF.
#include <algorithm>
#include <array>
#include <cstdio>
#include <stdexcept>

#include "toolbox/text.h"

namespace {

// Converts text between UTF-8 and MacRoman, and between byte strings and Str255. Entry i of this
// table is the character of byte 0x80 + i, and both directions depend on that order: decoding
// indexes the table, encoding searches it and turns the position back into a byte. Every byte can
// be decoded, but encoding throws std::invalid_argument for malformed UTF-8 and for characters
// that have no MacRoman byte.
constexpr std::array<char32_t, 128> kHighHalf = {
    // 0x80
    U'\u00C4',
    U'\u00C5',
    U'\u00C7',
    U'\u00C9',
    U'\u00D1',
    U'\u00D6',
    U'\u00DC',
    U'\u00E1',
    U'\u00E0',
    U'\u00E2',
    U'\u00E4',
    U'\u00E3',
    U'\u00E5',
    U'\u00E7',
    U'\u00E9',
    U'\u00E8',
    // 0x90
    U'\u00EA',
    U'\u00EB',
    U'\u00ED',
    U'\u00EC',
    U'\u00EE',
    U'\u00EF',
    U'\u00F1',
    U'\u00F3',
    U'\u00F2',
    U'\u00F4',
    U'\u00F6',
    U'\u00F5',
    U'\u00FA',
    U'\u00F9',
    U'\u00FB',
    U'\u00FC',
    // 0xA0
    U'\u2020',
    U'\u00B0',
    U'\u00A2',
    U'\u00A3',
    U'\u00A7',
    U'\u2022',
    U'\u00B6',
    U'\u00DF',
    U'\u00AE',
    U'\u00A9',
    U'\u2122',
    U'\u00B4',
    U'\u00A8',
    U'\u2260',
    U'\u00C6',
    U'\u00D8',
    // 0xB0
    U'\u221E',
    U'\u00B1',
    U'\u2264',
    U'\u2265',
    U'\u00A5',
    U'\u00B5',
    U'\u2202',
    U'\u2211',
    U'\u220F',
    U'\u03C0',
    U'\u222B',
    U'\u00AA',
    U'\u00BA',
    U'\u03A9',
    U'\u00E6',
    U'\u00F8',
    // 0xC0
    U'\u00BF',
    U'\u00A1',
    U'\u00AC',
    U'\u221A',
    U'\u0192',
    U'\u2248',
    U'\u2206',
    U'\u00AB',
    U'\u00BB',
    U'\u2026',
    U'\u00A0',
    U'\u00C0',
    U'\u00C3',
    U'\u00D5',
    U'\u0152',
    U'\u0153',
    // 0xD0
    U'\u2013',
    U'\u2014',
    U'\u201C',
    U'\u201D',
    U'\u2018',
    U'\u2019',
    U'\u00F7',
    U'\u25CA',
    U'\u00FF',
    U'\u0178',
    U'\u2044',
    U'\u20AC',
    U'\u2039',
    U'\u203A',
    U'\uFB01',
    U'\uFB02',
    // 0xE0
    U'\u2021',
    U'\u00B7',
    U'\u201A',
    U'\u201E',
    U'\u2030',
    U'\u00C2',
    U'\u00CA',
    U'\u00C1',
    U'\u00CB',
    U'\u00C8',
    U'\u00CD',
    U'\u00CE',
    U'\u00CF',
    U'\u00CC',
    U'\u00D3',
    U'\u00D4',
    // 0xF0
    U'\uF8FF',
    U'\u00D2',
    U'\u00DA',
    U'\u00DB',
    U'\u00D9',
    U'\u0131',
    U'\u02C6',
    U'\u02DC',
    U'\u00AF',
    U'\u02D8',
    U'\u02D9',
    U'\u02DA',
    U'\u00B8',
    U'\u02DD',
    U'\u02DB',
    U'\u02C7',
};

// Three bytes are enough, because ASCII and the table's entries all lie below 0x10000. U+00E9
// takes the two-byte branch and becomes 0xC3 0xA9.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

std::string Hex(char32_t c) {
  char text[12];
  std::snprintf(text, sizeof text, "U+%04X", unsigned(c));
  return text;
}

// The callers pass the offset of the character's first byte, even when a later byte is the bad
// one.
[[noreturn]] void Malformed(size_t at) {
  throw std::invalid_argument("malformed UTF-8 at byte " + std::to_string(at));
}

// Decodes the character starting at utf8[at] and advances at past it.
char32_t NextCharacter(std::string_view utf8, size_t& at) {
  const size_t start = at;
  const uint8_t lead = uint8_t(utf8[at++]);
  if (lead < 0x80) return lead;
  int continuation;
  char32_t c;
  char32_t smallest;
  // The leading bits of the first byte give the length: 0xE2 announces two more bytes. A stray
  // continuation byte such as 0x80 matches no pattern and is refused.
  if ((lead & 0xE0) == 0xC0) {
    continuation = 1, c = lead & 0x1F, smallest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    continuation = 2, c = lead & 0x0F, smallest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    continuation = 3, c = lead & 0x07, smallest = 0x10000;
  } else {
    Malformed(start);
  }
  for (int i = 0; i < continuation; ++i) {
    // The end of the text is tested before the byte is read, so a character cut short is reported
    // rather than read past the end.
    if (at >= utf8.size() || (uint8_t(utf8[at]) & 0xC0) != 0x80) Malformed(start);
    c = (c << 6) | (uint8_t(utf8[at++]) & 0x3F);
  }
  // Refuses forms longer than needed, values above Unicode's range and surrogates. For example,
  // 0xC0 0xAF decodes to 0x2F, below the 0x80 that two bytes must reach.
  if (c < smallest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) Malformed(start);
  return c;
}

}  // namespace

std::string Utf8ToMacRoman(std::string_view utf8) {
  std::string out;
  // The loop has no step of its own: NextCharacter moves at forward by at least one byte or
  // throws.
  for (size_t at = 0; at < utf8.size();) {
    const size_t start = at;
    const char32_t c = NextCharacter(utf8, at);
    if (c < 0x80) {
      out += char(c);
      continue;
    }
    auto found = std::find(kHighHalf.begin(), kHighHalf.end(), c);
    if (found == kHighHalf.end()) {
      throw std::invalid_argument("the character " + Hex(c) + " \"" +
                                  std::string(utf8.substr(start, at - start)) + "\" at byte " +
                                  std::to_string(start) + " has no MacRoman form");
    }
    // The position in the table gives the byte: U+00C9 is entry 3 and becomes 0x83.
    out += char(0x80 + (found - kHighHalf.begin()));
  }
  return out;
}

std::string MacRomanToUtf8(std::string_view macRoman) {
  std::string out;
  for (char byte : macRoman) {
    // A plain char may be signed, so without this conversion bytes from 0x80 up could turn
    // negative and miss the table.
    const uint8_t b = uint8_t(byte);
    AppendUtf8(out, b < 0x80 ? char32_t(b) : kHighHalf[b - 0x80]);
  }
  return out;
}

Str255 MakeStr255(std::string_view macRoman) {
  Str255 text;
  // Longer text is cut to 255 bytes without notice, since the length must fit in the first byte.
  // MacRoman uses one byte per character, so no character is split.
  const size_t length = std::min<size_t>(macRoman.size(), 255);
  text.bytes[0] = uint8_t(length);
  std::copy_n(macRoman.begin(), length, text.bytes + 1);
  return text;
}

std::string Str255Bytes(const Str255& text) {
  // The stored length sets the size, so zero bytes inside the text are kept.
  return std::string(reinterpret_cast<const char*>(text.bytes + 1), text.bytes[0]);
}
