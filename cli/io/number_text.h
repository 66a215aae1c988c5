// Numbers as modhost writes and reads them in text files.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace modhost {

// Enough digits (%.9g) that the text reads back as the same float; "nan", "inf", "-inf" for the
// values that are not finite.
std::string FloatText(float value);

// The float that the whole text holds (spaces around it allowed; "nan" and "inf" too), or none.
std::optional<float> ParseFloat(std::string_view text);

// The double that the whole text holds (spaces around it allowed, finite only), or none.
std::optional<double> ParseDouble(std::string_view text);

// The integer that the whole text holds (spaces around it allowed), or none.
std::optional<long long> ParseInteger(std::string_view text);

}  // namespace modhost
