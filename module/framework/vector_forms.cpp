#include "framework/vector_forms.h"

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
