// Short readable labels of window lengths and of the rates that belong to them.
#pragma once

#include "abi/types.h"

// A length as milliseconds below one second, else as seconds: "20 ms", "1.5 s".
Str255 WindowLengthLabel(double seconds);

// The rate of a length (its reciprocal) as a number and a unit: hertz with a decimal prefix,
// or per minute, or per hour; "∞" with no unit for lengths below 1e-9 s.
void RateParts(double seconds, Str255& number, Str255& unit);

// "(" + number + unit + ")".
Str255 RateLabel(double seconds);
