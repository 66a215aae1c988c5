// Stored values turned into shown ones: value * scale + offset, worked out in double and rounded
// back to float, as the host shows them.
#pragma once

#include <span>

namespace modhost {

void ShowValues(std::span<float> values, double scale, double offset);

}  // namespace modhost
