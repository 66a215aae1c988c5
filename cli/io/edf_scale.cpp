// Compiled without contracting multiply and add into one rounding (see CMakeLists.txt), so that
// the products round as the formula says.
#include "io/edf_scale.h"

#include <cstring>

namespace modhost {

namespace {

// The leading whole number of text (spaces and a sign first), digits up to the first other
// character.
int LeadingInteger(const char* text) {
  while (*text == ' ') ++text;
  // The sign is kept apart from the digits, so text with no digits gives 0 and a "-0" loses its
  // sign; EdflibFieldNumber makes up for that in the fraction.
  int sign = 1;
  if (*text == '+' || *text == '-') sign = *text++ == '-' ? -1 : 1;
  int value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) value = value * 10 + (*text - '0');
  return value * sign;
}

}  // namespace

// Takes the number in up to three parts: the integer before the dot, the digits after it, then the
// exponent. "-1.25e1" starts as -1, gains -25/100 to become -1.25, and is multiplied by ten once
// to give -12.5.
double EdflibFieldNumber(const std::string& text) {
  const char* at = text.c_str();
  double value = LeadingInteger(at);
  size_t i = 0;
  while (at[i] == ' ') ++i;
  int sign = 1;
  if (at[i] == '+' || at[i] == '-') sign = at[i++] == '-' ? -1 : 1;
  size_t dot = std::string::npos;
  size_t exponent = std::string::npos;
  int decimals = 0;
  for (; at[i] != 0; ++i) {
    if (at[i] == 'e' || at[i] == 'E') {
      exponent = i;
      break;
    }
    const bool digit = at[i] >= '0' && at[i] <= '9';
    if (!digit && at[i] != '.') break;
    if (dot != std::string::npos) {
      if (!digit) break;
      ++decimals;
    }
    if (at[i] == '.' && dot == std::string::npos) dot = i;
  }
  if (decimals > 0) {
    // The sign is applied again here because the integer part cannot carry it when it is zero:
    // "-0.5" has the value 0 so far, and only -5/10 makes it negative.
    double fraction = LeadingInteger(at + dot + 1) * sign;
    int scale = 1;
    for (int d = 0; d < decimals; ++d) scale *= 10;
    fraction /= scale;
    value += fraction;
  }
  if (exponent != std::string::npos && exponent > 0 && at[exponent + 1] != 0) {
    size_t e = exponent + 1;
    const bool down = at[e] == '-';
    if (at[e] == '+' || at[e] == '-') ++e;
    const int power = at[e] != 0 ? LeadingInteger(at + e) : 0;
    for (int p = 0; p < power; ++p) value = down ? value / 10 : value * 10;
  }
  return value;
}

EdfScale EdflibScale(const std::string& physicalMinimum, const std::string& physicalMaximum,
                     int32_t digitalMinimum, int32_t digitalMaximum) {
  const double minimum = EdflibFieldNumber(physicalMinimum);
  const double maximum = EdflibFieldNumber(physicalMaximum);
  const double step = (maximum - minimum) / double(digitalMaximum - digitalMinimum);
  // Adding -0.0 leaves every product as it is, while +0.0 would turn a product of -0.0 into +0.0
  // and change its bits. For 0 to 100 over digital -50 to 50, the step is 1 and the shift 50, so
  // -50 decodes to 0.
  return {step, maximum / step - double(digitalMaximum), -0.0};
}

EdfScale SpanScale(const EdfSignal& signal) {
  const double step = (signal.physicalMaximum - signal.physicalMinimum) /
                      (double(signal.digitalMaximum) - double(signal.digitalMinimum));
  // The shift brings the lowest digital value to zero, so it decodes to the physical minimum
  // itself.
  return {step, -double(signal.digitalMinimum), signal.physicalMinimum};
}

namespace {

template <int Width>
void DecodeWidth(const unsigned char* bytes, size_t count, const EdfScale& scale, float* out) {
  const double gain = scale.gain;
  const double shift = scale.shift;
  const double base = scale.base;
  for (size_t i = 0; i < count; ++i) {
    const unsigned char* at = bytes + i * Width;
    int32_t digital;
    if constexpr (Width == 2) {
      // Going through int16_t restores the sign: bytes FF FF join to 65535 and become -1.
      digital = int16_t(uint16_t(at[0] | at[1] << 8));
    } else {
      // The three bytes into the top of a word, then an arithmetic shift extends the sign.
      digital = int32_t(uint32_t(at[0]) << 8 | uint32_t(at[1]) << 16 | uint32_t(at[2]) << 24) >> 8;
    }
    out[i] = float(gain * (double(digital) + shift) + base);
  }
}

}  // namespace

void DecodeSamples(const char* bytes, size_t count, int width, const EdfScale& scale, float* out) {
  // Unsigned bytes keep a value of 0x80 or more from being sign-extended when the bytes are
  // joined.
  const auto* raw = reinterpret_cast<const unsigned char*>(bytes);
  if (width == 2) {
    DecodeWidth<2>(raw, count, scale, out);
  } else {
    DecodeWidth<3>(raw, count, scale, out);
  }
}

}  // namespace modhost
