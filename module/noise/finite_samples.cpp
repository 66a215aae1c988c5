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
    special = _mm_or_si128(special, _mm_cmpeq_epi32(_mm_and_si128(bits, exponent), exponent));
  }
  return _mm_movemask_epi8(special) == 0 && TailFinite(x, k, count);
}

#if RMSNOISE_AVX2_FORMS
// A float is finite when its bits without the sign are at most those of the largest finite
// float, below kExponent; the greatest of them is kept in four registers, 32 samples at a time.
RMSNOISE_AVX2 __m256i Greatest(__m256i held, const float* x) {
  const __m256i bits = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(x));
  return _mm256_max_epi32(held, _mm256_and_si256(bits, _mm256_set1_epi32(0x7FFFFFFF)));
}

RMSNOISE_AVX2 bool EightAtATime(const float* x, int64_t count) {
  __m256i m0 = _mm256_setzero_si256();
  __m256i m1 = m0;
  __m256i m2 = m0;
  __m256i m3 = m0;
  int64_t k = 0;
  for (; k + 32 <= count; k += 32) {
    m0 = Greatest(m0, x + k);
    m1 = Greatest(m1, x + k + 8);
    m2 = Greatest(m2, x + k + 16);
    m3 = Greatest(m3, x + k + 24);
  }
  for (; k + 8 <= count; k += 8) m0 = Greatest(m0, x + k);
  const __m256i held = _mm256_max_epi32(_mm256_max_epi32(m0, m1), _mm256_max_epi32(m2, m3));
  const __m256i special = _mm256_cmpgt_epi32(held, _mm256_set1_epi32(kExponent - 1));
  return _mm256_movemask_epi8(special) == 0 && TailFinite(x, k, count);
}
#endif

}  // namespace

bool AllFinite(const float* x, int64_t count) {
  static const auto form = RMSNOISE_FORM_FOR_PROCESSOR(FourAtATime, EightAtATime);
  return form(x, count);
}
