// Text from a file as an error message quotes it: at most a short prefix, with control
// characters escaped, so that a damaged file can neither flood the terminal nor drive it.
#pragma once

#include <string>
#include <string_view>

namespace modhost {

// The text in double quotes; when it is cut, how much of it is shown follows the quote.
std::string QuotedText(std::string_view text);

}  // namespace modhost
