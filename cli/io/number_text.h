// Numbers as modhost writes and reads them in text files.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace modhost {

// The shortest text that reads back as the same float ("0.1", "1e-20", "-0"); "nan", "inf",
// "-inf" for the values that are not finite.
std::string FloatText(float value);

// The same text written at `at`, which has room for kFloatTextMost characters; answers its end.
constexpr size_t kFloatTextMost = 16;
char* PutFloatText(char* at, float value);

// The float that the whole text holds (spaces around it allowed; "nan" and "inf" too), or none.
std::optional<float> ParseFloat(std::string_view text);

// The double that the whole text holds (spaces around it allowed, finite only), or none.
std::optional<double> ParseDouble(std::string_view text);

// The integer that the whole text holds (spaces around it allowed), or none.
std::optional<long long> ParseInteger(std::string_view text);

}  // namespace modhost
