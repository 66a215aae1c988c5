#include "engine/shown_values.h"

#include <bit>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace modhost {

namespace {

// Scale 1 and offset +0, what most channels show: value * 1 is exact in double and adding +0
// changes only -0 (to +0) and signalling NaNs (to quiet ones), as adding +0 in float does. So
// the values are the same bits for a fraction of the work.
void AddPositiveZero(std::span<float> values) {
  float* at = values.data();
  size_t i = 0;
#if defined(__SSE2__)
  const __m128 zero = _mm_setzero_ps();
  for (; i + 4 <= values.size(); i += 4)
    _mm_storeu_ps(at + i, _mm_add_ps(_mm_loadu_ps(at + i), zero));
#endif
  for (; i < values.size(); ++i) at[i] = at[i] + 0.0f;
}

}  // namespace

void ShowValues(std::span<float> values, double scale, double offset) {
  if (scale == 1.0 && std::bit_cast<uint64_t>(offset) == 0) {
    AddPositiveZero(values);
    return;
  }
  float* at = values.data();
  size_t i = 0;
#if defined(__SSE2__)
  // Two doubles at a time: the same multiply, add and rounding as the loop below, so the same
  // bits.
  const __m128d wideScale = _mm_set1_pd(scale);
  const __m128d wideOffset = _mm_set1_pd(offset);
  for (; i + 4 <= values.size(); i += 4) {
    const __m128 four = _mm_loadu_ps(at + i);
    const __m128d low = _mm_add_pd(_mm_mul_pd(_mm_cvtps_pd(four), wideScale), wideOffset);
    const __m128d high =
        _mm_add_pd(_mm_mul_pd(_mm_cvtps_pd(_mm_movehl_ps(four, four)), wideScale), wideOffset);
    _mm_storeu_ps(at + i, _mm_movelh_ps(_mm_cvtpd_ps(low), _mm_cvtpd_ps(high)));
  }
#endif
  for (; i < values.size(); ++i) at[i] = float(double(at[i]) * scale + offset);
}

}  // namespace modhost
