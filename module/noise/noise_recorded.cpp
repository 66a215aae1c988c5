// Noise over recorded data: windows run across the blocks of the requested block's stretch,
// and every block fetched is released at the end, from the lowest to the highest.
#include <algorithm>
#include <climits>

#include "framework/busy_scope.h"
#include "framework/document.h"
#include "framework/host_services.h"
#include "framework/source_cursor.h"
#include "framework/window_length.h"
#include "noise/noise_blocks.h"
#include "noise/noise_extension.h"
#include "noise/noise_moving.h"
#include "noise/noise_request.h"

void NoiseExtension::Compute(NoiseSettings* r, Handle ownData, Handle output, int16_t block,
                             int16_t start, int16_t end, bool alignTrailing) {
  BlockInfo info{};
  DocGetBlockInfo(block, &info);
  const int32_t window = WindowSamplesFor(r->windowSeconds, info.sampleInterval);
  float* out = reinterpret_cast<float*>(*output);
  if (window < 2) {
    std::fill(out + start, out + end, 0.0f);
    return;
  }

  const BusyScope busy(end - start);
  r->recordedScale = 1.0;

  const int32_t base = DocPositionOf(block, 0);
  int32_t first = base;
  int32_t last = base;
  DocGetRange(base, &first, &last);
  const int64_t relFirst = int64_t(first) - base;
  const int64_t relLast = int64_t(last) - base;
  SourceReader reader(r->sourceChannel, r->ownChannel, r->useComputed, block, ownData, base,
                      busy.busy(), ReleaseRule::LowestToHighestAtEnd);
  // A stretch that does not hold the requested positions, or whose positions relative to the
  // block do not fit 32 bits, bounds no window.
  if (relFirst <= 0 && relLast >= end - 1 && relFirst >= INT32_MIN && relLast <= INT32_MAX) {
    const NoiseRequest request{out,
                               start,
                               end,
                               alignTrailing,
                               relFirst,
                               relLast,
                               int32_t(std::min<int64_t>(window, relLast - relFirst + 1)),
                               ValueFormOf(r->outputKind, r->recordedScale),
                               busy.busy()};
    if (r->blockMode) {
      ComputeNoiseBlocks(request, reader);
    } else {
      ComputeNoiseMoving(request, reader);
    }
  }
}
