/*
 * Scans a unit text once, gathering ordinary characters into a run that is converted to UTF-8
 * whenever a mark interrupts it or the text ends.
 */
#include "engine/unit_text.h"

#include <algorithm>

#include "toolbox/text.h"

namespace modhost {

namespace {

constexpr char kExponentMark = char(0xC5);
constexpr char kNoUnitMark = char(0xCA);

}  // namespace

std::string PlainUnitText(std::string_view macRoman) {
  if (macRoman == std::string_view(&kNoUnitMark, 1)) return {};
  std::string plain;
  std::string text;  // MacRoman characters not yet converted
  auto flush = [&] {
    plain += MacRomanToUtf8(text);
    text.clear();
  };
  for (size_t i = 0; i < macRoman.size(); ++i) {
    const char c = macRoman[i];
    if (c != kExponentMark && c != '^') {
      text += c;
      continue;
    }
    // Without a closing "_" the power runs to the end of the text. In "mV^2_" the mark is at 2 and
    // end is 4, so power is "2".
    size_t end = macRoman.find('_', i + 1);
    if (end == std::string_view::npos) end = macRoman.size();
    flush();
    const std::string power = MacRomanToUtf8(macRoman.substr(i + 1, end - i - 1));
    plain += c == '^' ? "^" + power : "10^" + power + " ";
    i = end;
  }
  flush();
  return plain;
}

std::string PlainUnitText(const UnitsInfo& units) {
  // Byte 0 is the length; the clamp keeps a larger count inside the field.
  const size_t length = std::min<size_t>(units.unitText[0], sizeof units.unitText - 1);
  return PlainUnitText(std::string_view(reinterpret_cast<const char*>(units.unitText + 1), length));
}

}  // namespace modhost
