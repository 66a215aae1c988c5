// What a computed channel shows: the function and its settings, as the settings dialog would
// choose them.
#pragma once

#include <cstdint>
#include <optional>

#include "hostkit/function.h"

namespace modhost {

struct FunctionChoice {
  hostkit::Function function = hostkit::Function::RMS;
  // The window: seconds (the custom window), or a choice of the window menu (1..9), or both
  // for choices 8 and 9; neither keeps the function's default.
  std::optional<double> windowSeconds;
  std::optional<int16_t> windowChoice;
  bool movingWindow = false;  // else block-wise windows
  bool trailing = false;      // windows end at their output sample, else they are centred
  bool computedData = false;  // read the source's computed data, else its raw data
  // The function that the source channel itself shows (of its own raw data, with the same
  // settings), whose output computedData reads. None: the source shows its raw data.
  std::optional<hostkit::Function> sourceFunction;
  bool power = false;  // Noise only: power in squared units, else the standard deviation
};

}  // namespace modhost
