/*
 * Turns a window length in seconds into display text: the length itself in ms or s, or its
 * reciprocal as a rate in Hz, per minute or per hour. RateParts gives number and unit apart;
 * RateLabel joins them in parentheses.
 */
#include "util/labels.h"

#include "framework/host_services.h"
#include "util/pstring.h"

namespace {

constexpr int16_t kLabelDigits = 3;
constexpr uint8_t kFormatFlag = 1;
constexpr double kShortestRatedLength = 0.000000001;

Str255 Formatted(double value) {
  return HostNumberToString(value, kLabelDigits, kFormatFlag);
}

}  // namespace

Str255 WindowLengthLabel(double seconds) {
  static constexpr Str255 kMilliseconds = PascalString(" ms");
  static constexpr Str255 kSeconds = PascalString(" s");
  Str255 label;
  if (seconds < 1.0) {
    const Str255 number = Formatted(seconds * 1000.0);
    return Str255Concat(label, &number, &kMilliseconds);
  }
  const Str255 number = Formatted(seconds);
  return Str255Concat(label, &number, &kSeconds);
}

void RateParts(double seconds, Str255& number, Str255& unit) {
  static constexpr Str255 kInfinity = PascalString("\xB0");
  static constexpr Str255 kEmpty = PascalString("");
  static constexpr Str255 kHertz = PascalString(" Hz");
  static constexpr Str255 kPrefixedHertz = PascalString(" ?Hz");
  static constexpr Str255 kPerMinute = PascalString("/Min");
  static constexpr Str255 kPerHour = PascalString("/Hr");
  // Zero and negative lengths also end here, ahead of the division below.
  if (seconds < kShortestRatedLength) {
    Str255Copy(number, kInfinity);
    Str255Copy(unit, kEmpty);
    return;
  }
  double rate = 1.0 / seconds;
  if (rate >= 1.0) {
    int32_t power = 0;
    // A length of 0.000002 s has a rate of 500000, which becomes 500 with power 3.
    while (rate >= 1000.0) {
      rate /= 1000.0;
      power += 3;
    }
    number = Formatted(rate);
    if (power == 0) {
      Str255Copy(unit, kHertz);
    } else {
      Str255Copy(unit, kPrefixedHertz);
      // Byte 0 of a Pascal string is its length and byte 1 here the space, so byte 2 is the
      // question mark that the prefix replaces.
      unit.bytes[2] = HostPrefixChar(power);
    }
    return;
  }
  double value = rate * 60.0;
  Str255Copy(unit, kPerMinute);
  // At 120 s the value is 0.5 per minute, so it is shown as 30 per hour.
  if (value < 1.0) {
    value *= 60.0;
    Str255Copy(unit, kPerHour);
  }
  number = Formatted(value);
}

Str255 RateLabel(double seconds) {
  static constexpr Str255 kOpen = PascalString("(");
  static constexpr Str255 kClose = PascalString(")");
  Str255 number;
  Str255 unit;
  RateParts(seconds, number, unit);
  Str255 label;
  return Str255Concat(label, &kOpen, &number, &unit, &kClose);
}
