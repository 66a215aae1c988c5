/*
 * Turns numbers into short text and back, and fills a parameter into a message. NumberText rounds
 * to significant digits and picks plain or exponent form; ParseNumber accepts only complete plain
 * decimal numbers. Special signs are single Mac Roman bytes, so the results are not always valid
 * UTF-8.
 */
#include "hostkit/number_text.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace hostkit {

namespace {

// The most characters a Str255 can hold after its length byte.
constexpr size_t kMaxText = 255;
// The infinity sign in Mac Roman.
constexpr char kInfinitySign = '\xB0';

// Drops trailing zeros after a decimal point, and the point when nothing follows it.
std::string TrimFraction(std::string text) {
  // Without a point the zeros belong to the number itself: "1230" must stay as it is.
  if (text.find('.') == std::string::npos) return text;
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  return text;
}

}  // namespace

// Replaces only the first "^0", and cuts the result to 255 bytes even when there is no mark.
std::string InsertParam(std::string_view text, std::string_view parameter) {
  std::string result(text);
  size_t mark = result.find("^0");
  if (mark != std::string::npos) result.replace(mark, 2, parameter);
  if (result.size() > kMaxText) result.resize(kMaxText);
  return result;
}

std::string NumberText(double value, int digits) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value))
    return value < 0 ? std::string("-") + kInfinitySign : std::string(1, kInfinitySign);
  if (value == 0) return "0";
  digits = std::clamp(digits, 1, 17);
  // Round to the significant digits first; the exponent of the rounded value decides the form.
  char scientific[64];
  // For 9.996 and 3 digits this gives "1.00e+01", so the exponent below is 1 and not the 0 of the
  // unrounded value.
  std::snprintf(scientific, sizeof scientific, "%.*e", digits - 1, value);
  double rounded = std::strtod(scientific, nullptr);
  int exponent = static_cast<int>(std::floor(std::log10(std::fabs(rounded))));
  if (std::fabs(rounded) < 1e-6 || std::fabs(rounded) >= 1e15) {
    std::string text(scientific);
    size_t e = text.find('e');
    std::string mantissa = TrimFraction(text.substr(0, e));
    std::string power = text.substr(e + 1);  // sign and at least two digits
    char sign = power[0];
    power.erase(0, 1);
    // Strips leading zeros but keeps at least one digit: "1.5e-07" ends as "1.5e-7".
    power.erase(0, std::min(power.find_first_not_of('0'), power.size() - 1));
    return mantissa + "e" + sign + power;
  }
  // With 3 digits, 0.00123 has exponent -3 and gets 5 decimals. 1234.56 was rounded to 1230 with
  // exponent 3, which would ask for -1, so it gets none and prints as "1230".
  int decimals = std::max(0, digits - 1 - exponent);
  char fixed[64];
  std::snprintf(fixed, sizeof fixed, "%.*f", decimals, rounded);
  return TrimFraction(fixed);
}

std::optional<double> ParseNumber(std::string_view text) {
  auto isSpace = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  // Checked by hand so that only plain decimal numbers pass (no "inf", "nan" or hex).
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  // Counts digits on both sides of the point, so "5." and ".5" pass while "." alone does not.
  size_t digits = 0;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
  }
  if (digits == 0) return std::nullopt;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    size_t exponentDigits = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
      ++i, ++exponentDigits;
    }
    // An exponent mark needs digits after it: "1e" and "1e+" are refused.
    if (exponentDigits == 0) return std::nullopt;
  }
  // Anything left over, as in "12 kg", refuses the whole text.
  if (i != text.size()) return std::nullopt;
  // The view need not end in a zero byte, which strtod requires, hence the copy.
  std::string plain(text[0] == '+' ? text.substr(1) : text);
  return std::strtod(plain.c_str(), nullptr);
}

uint8_t PrefixChar(int32_t power) {
  switch (power) {
    case 3:
      return 'k';
    case 6:
      return 'M';
    case 9:
      return 'G';
    case 12:
      return 'T';
    case -3:
      return 'm';
    case -6:
      return 0xB5;
    // The micro sign in Mac Roman.
    case -9:
      return 'n';
    case -12:
      return 'p';
    default:
      return ' ';
  }
}

}  // namespace hostkit
