/*
 * Converts with to_chars and from_chars, which ignore the locale, so the decimal mark is a point
 * everywhere. The three parsers share one template that refuses text with anything left over.
 */
#include "io/number_text.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace modhost {

namespace {

// Dropping '\r' lets the last field of a line ending in CRLF parse.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r'))
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
    text.remove_suffix(1);
  return text;
}

// "+5" gives 5, while "+-5", "5 m" and a value out of the type's range give none.
template <typename T>
std::optional<T> ParseWhole(std::string_view text) {
  text = Trimmed(text);
  // from_chars takes no leading '+'; a sign before another sign is not a number.
  if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+') {
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  T value{};
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

// No terminating NUL is written, so callers must use the returned end.
char* PutFloatText(char* at, float value) {
  if (std::isnan(value)) {  // without the sign that to_chars would give a negative NaN
    std::memcpy(at, "nan", 3);
    return at + 3;
  }
  return std::to_chars(at, at + kFloatTextMost, value).ptr;
}

std::string FloatText(float value) {
  char text[kFloatTextMost];
  return std::string(text, PutFloatText(text, value));
}

std::optional<float> ParseFloat(std::string_view text) {
  return ParseWhole<float>(text);
}

std::optional<double> ParseDouble(std::string_view text) {
  std::optional<double> value = ParseWhole<double>(text);
  // from_chars accepts "inf" and "nan" for a double, so they are turned away here.
  if (value && !std::isfinite(*value)) return std::nullopt;
  return value;
}

std::optional<long long> ParseInteger(std::string_view text) {
  return ParseWhole<long long>(text);
}

}  // namespace modhost
