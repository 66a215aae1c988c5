// A count with its noun in the singular or the plural: "1 channel", "2 channels".
#pragma once

#include <string>
#include <string_view>

namespace modhost {

inline std::string CountText(long long n, std::string_view one, std::string_view more) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : more);
}

}  // namespace modhost
