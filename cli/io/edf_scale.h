// How EDF and BDF digital samples become physical values. Files marked continuous are scaled as
// edflib scales them, and files marked discontinuous as modhost's reader always has, so that
// every recording reads to the same bits as before; both are one formula with different terms.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "io/edf_header.h"

namespace modhost {

// The terms edflib forms: the physical extremes read digit by digit (the integer part, plus the
// fraction's digits over a power of ten, an exponent applied one factor of ten at a time), a
// step of (max - min) / (digital max - digital min), and the shift max / step - digital max.
EdfScale EdflibScale(const std::string& physicalMinimum, const std::string& physicalMaximum,
                     int32_t digitalMinimum, int32_t digitalMaximum);

// (digital - digital min) x step + physical min, with the extremes read as exact decimals.
EdfScale SpanScale(const EdfSignal& signal);

// The number edflib reads from a header field.
double EdflibFieldNumber(const std::string& text);

// Decodes `count` little-endian samples of `width` bytes (2 or 3) at `bytes` to physical values.
void DecodeSamples(const char* bytes, size_t count, int width, const EdfScale& scale, float* out);

}  // namespace modhost
