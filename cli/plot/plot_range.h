// The stretch of time a picture shows.
#pragma once

#include <optional>

namespace modhost {

struct PlotRange {
  std::optional<double> from;  // seconds; default the start of the first stretch
  std::optional<double> to;    // seconds; default the end of the last stretch
};

}  // namespace modhost
