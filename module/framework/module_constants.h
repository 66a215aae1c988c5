// Constants of the module, fixed before any entry call.
#pragma once

// Written into every Noise output over recorded data when its working memory cannot be had.
constexpr double kNeg32767Over32768 = -32767.0 / 32768.0;
// The Noise power formula's divisor, over recorded data and during sampling, and its units.
constexpr double kPos125Over128 = 125.0 / 128.0;

static_assert(kNeg32767Over32768 == -0.999969482421875);
static_assert(kPos125Over128 == 0.9765625);
