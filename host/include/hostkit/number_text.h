// The texts the host makes for the module: numbers, prefix letters and template parameters.
// All texts are MacRoman bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace hostkit {

// The text with its first "^0" replaced by parameter, cut to 255 bytes. A text without "^0"
// is returned unchanged.
std::string InsertParam(std::string_view text, std::string_view parameter);

// The number rounded to digits significant digits (1 to 17; smaller counts give 1, larger
// 17), without trailing zeros or a trailing point. Magnitudes from 1e-6 up to 1e15 are
// written out in full ("0.02", "12300"); others with an exponent ("1.5e-7", "2e+20"). NaN
// gives "NaN", infinities the infinity sign (byte 0xB0), with "-" when negative.
std::string NumberText(double value, int digits);

// The number that the whole text holds, spaces around it allowed: an optional sign, digits
// with at most one '.', and an optional exponent ("e-3"). Anything else gives none.
std::optional<double> ParseNumber(std::string_view text);

// The prefix letter of 10^power: 'k', 'M', 'G', 'T' for 3 to 12, 'm', the micro sign (0xB5),
// 'n', 'p' for -3 to -12, and ' ' for every other power.
uint8_t PrefixChar(int32_t power);

}  // namespace hostkit
