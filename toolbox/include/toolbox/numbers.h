// Number conversions of the toolbox and its mathematics library.
#pragma once

#include <cstdint>

#include "abi/types.h"

// Decimal text of value, with a leading minus sign when negative.
void NumToString(int32_t value, Str255& out);

// The nearest integer, halfway cases away from zero. Saturating: a value beyond the 32-bit
// range gives the nearest end of it, and a value that is not a number gives 0.
int32_t roundtol(double value);
