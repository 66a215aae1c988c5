#include "engine/shown_values.h"

#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace modhost {

void ShowValues(std::span<float> values, double scale, double offset) {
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
