// Pictures of channels over time, drawn with Cairo: one row per channel, a common time axis in
// seconds, each row's value axis with its unit text; the gaps between stretches stay empty.
#pragma once

#include <string>

#include "io/recording.h"
#include "plot/plot_range.h"

namespace modhost {

// Checks that the picture's name ends in .png or .svg (CliError otherwise).
void CheckPictureName(const std::string& path);

// Draws the recording's channels into a PNG or SVG file at path (the format told by
// `formatName`, normally the destination's name).
void DrawPlot(const Recording& recording, const PlotRange& range, const std::string& path,
              const std::string& formatName);

}  // namespace modhost
