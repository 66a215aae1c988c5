// The instruction-set forms found for this processor, against the compiler runtime's own
// reading of the processor and of the registers its system saves.
#include "framework/vector_forms.h"

#include <gtest/gtest.h>

namespace {

TEST(VectorForms, TheFormsFoundAreTheOnesTheProcessorRuns) {
#if RMSNOISE_AVX512_FORMS
  __builtin_cpu_init();
  const bool avx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
                      __builtin_cpu_supports("avx512vl");
  EXPECT_EQ(ProcessorRunsAVX512(), avx512);
  EXPECT_EQ(ProcessorRunsAVX2(), __builtin_cpu_supports("avx2") != 0);
  EXPECT_TRUE(!ProcessorRunsAVX512() || ProcessorRunsAVX2());
#else
  EXPECT_FALSE(ProcessorRunsAVX2());
  EXPECT_FALSE(ProcessorRunsAVX512());
#endif
}

}  // namespace
