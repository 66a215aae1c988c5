// Whether a run of samples holds no NaN and no infinity, several samples at a time: SSE2, and
// on x86-64 AVX2 where the processor runs it (framework/vector_forms.h).
#pragma once

#include <cstdint>

bool AllFinite(const float* x, int64_t count);
