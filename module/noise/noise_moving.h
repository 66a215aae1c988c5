// Noise over recorded data in moving-window mode: every position has its own window, kept up
// to date with running sums.
#pragma once

#include "framework/source_cursor.h"
#include "noise/noise_request.h"

void ComputeNoiseMoving(const NoiseRequest& request, SourceReader& reader);
