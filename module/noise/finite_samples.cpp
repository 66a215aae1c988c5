/*
 * Tests samples by their bits, gathering the exponent matches of all full groups into one mask
 * that is looked at only after the loop, so a NaN near the start does not end the scan early.
 * Samples short of a full group go through TailFinite. AllFinite picks the vector width on its
 * first call and keeps it.
 */
#include "noise/finite_samples.h"

#include <immintrin.h>

#include <cmath>

#include "framework/vector_forms.h"

namespace {

// A float is NaN or infinite when its exponent bits are all set.
constexpr int32_t kExponent = 0x7F800000;

// With count 11 both widths arrive here with from = 8, leaving samples 8 to 10; with none left the
// answer is true.
bool TailFinite(const float* x, int64_t from, int64_t count) {
  bool finite = true;
  for (int64_t k = from; k < count; ++k) finite = finite && std::isfinite(x[k]);
  return finite;
}

bool FourAtATime(const float* x, int64_t count) {
  const __m128i exponent = _mm_set1_epi32(kExponent);
  __m128i special = _mm_setzero_si128();
  int64_t k = 0;
  for (; k + 4 <= count; k += 4) {
    const __m128i bits = _mm_loadu_si128(reinterpret_cast<const __m128i*>(x + k));
    // Masking drops the sign bit, so negative infinity matches too.
    special = _mm_or_si128(special, _mm_cmpeq_epi32(_mm_and_si128(bits, exponent), exponent));
  }
  return _mm_movemask_epi8(special) == 0 && TailFinite(x, k, count);
}

#if RMSNOISE_AVX2_FORMS
RMSNOISE_AVX2 bool EightAtATime(const float* x, int64_t count) {
  const __m256i exponent = _mm256_set1_epi32(kExponent);
  __m256i special = _mm256_setzero_si256();
  int64_t k = 0;
  for (; k + 8 <= count; k += 8) {
    const __m256i bits = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(x + k));
    special =
        _mm256_or_si256(special, _mm256_cmpeq_epi32(_mm256_and_si256(bits, exponent), exponent));
  }
  return _mm256_movemask_epi8(special) == 0 && TailFinite(x, k, count);
}
#endif

}  // namespace

bool AllFinite(const float* x, int64_t count) {
  static const auto form = RMSNOISE_FORM_FOR_PROCESSOR(FourAtATime, EightAtATime);
  return form(x, count);
}
