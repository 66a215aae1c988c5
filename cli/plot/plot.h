// Pictures of channels over time, drawn with Cairo: one row per channel, a common time axis in
// seconds, each row's value axis with its unit text; the gaps between stretches stay empty.
#pragma once

#include <string>
#include <utility>

#include "io/recording.h"
#include "io/recording_source.h"
#include "plot/plot_range.h"

namespace modhost {

// Checks that the picture's name ends in .png or .svg (CliError otherwise).
void CheckPictureName(const std::string& path);

// The times the picture of the recording shows: the range asked for, or the recording's start
// and end. CliError when the range is empty or lies outside the recording.
std::pair<double, double> PictureRange(const Recording& recording, const PlotRange& range);
std::pair<double, double> PictureRange(const RecordingLayout& layout, const PlotRange& range);

// Draws the recording's channels into a PNG or SVG file at path (the format told by
// `formatName`, normally the destination's name).
void DrawPlot(const Recording& recording, const PlotRange& range, const std::string& path,
              const std::string& formatName);

}  // namespace modhost
