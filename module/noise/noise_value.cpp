// The values of a run of sums, with the lanes of value_lanes.h: the SSE2 form, and on x86-64
// the AVX2 form where the processor runs it.
#include "noise/noise_value.h"

#include "noise/value_lanes.h"

namespace {

template <bool kPower>
void RunTwoLanes(const NoiseValuesOver& values, const double* sums, int32_t count, float* out) {
  int32_t k = 0;
  for (; k + 2 <= count; k += 2) {
    TwoLanes::Form<kPower>(sums + k, values.factor(), values.scale(), out + k);
  }
  for (; k < count; ++k) out[k] = values.Of<kPower>(sums[k]);
}

#if RMSNOISE_AVX2_FORMS
template <bool kPower>
RMSNOISE_AVX2 void RunFourLanes(const NoiseValuesOver& values, const double* sums, int32_t count,
                                float* out) {
  int32_t k = 0;
  for (; k + 4 <= count; k += 4) {
    FourLanes::Form<kPower>(sums + k, values.factor(), values.scale(), out + k);
  }
  for (; k < count; ++k) out[k] = values.Of<kPower>(sums[k]);
}
#endif

}  // namespace

void NoiseValuesOver::Run(const double* sums, int32_t count, float* out) const {
#if RMSNOISE_AVX2_FORMS
  if (ProcessorRunsAVX2()) {
    return power_ ? RunFourLanes<true>(*this, sums, count, out)
                  : RunFourLanes<false>(*this, sums, count, out);
  }
#endif
  return power_ ? RunTwoLanes<true>(*this, sums, count, out)
                : RunTwoLanes<false>(*this, sums, count, out);
}
