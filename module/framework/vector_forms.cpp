#include "framework/vector_forms.h"

#if RMSNOISE_AVX512_FORMS
#include <cpuid.h>
#endif

bool ProcessorRunsAVX2() {
#if RMSNOISE_AVX2_FORMS
  // The processor's features as the compiler's runtime reads them: AVX2 only where the system
  // also saves the vector registers.
  static const bool runs = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return runs;
#else
  return false;
#endif
}

bool ProcessorRunsAVX512() {
#if RMSNOISE_AVX512_FORMS
  static const bool runs = [] {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid(1, &a, &b, &c, &d) == 0 || (c & bit_OSXSAVE) == 0) return false;
    if (__get_cpuid_count(7, 0, &a, &b, &c, &d) == 0) return false;
    const unsigned features = bit_AVX512F | bit_AVX512DQ | bit_AVX512VL;
    if ((b & features) != features) return false;
    // XCR0: the system saves the SSE, AVX, mask, upper ZMM0-15 and ZMM16-31 registers.
    constexpr unsigned kSaved = 0x2 | 0x4 | 0x20 | 0x40 | 0x80;
    unsigned low = 0, high = 0;
    __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return (low & kSaved) == kSaved && ProcessorRunsAVX2();
  }();
  return runs;
#else
  return false;
#endif
}
