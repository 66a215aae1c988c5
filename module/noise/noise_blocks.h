// Noise over recorded data in block mode: one value per window-long block of the stretch.
#pragma once

#include "framework/source_cursor.h"
#include "noise/noise_request.h"

void ComputeNoiseBlocks(const NoiseRequest& request, SourceReader& reader);
