/*
 * Gives the host the scale, offset and unit text for showing the outputs. The source's scaling is
 * fetched into a local copy, adapted to the output kind and then copied out field by field. A
 * standard deviation keeps the source's scale and unit, while a power needs both squared, with the
 * channel's gain or range brought in.
 */
#include <cstring>

#include "framework/function_settings.h"
#include "framework/module_constants.h"
#include "noise/noise_extension.h"
#include "noise/noise_value.h"
#include "util/pstring.h"

namespace {

constexpr uint32_t kUnitTextCapacity = 26;  // the length byte and at most 25 characters
constexpr double kLargestPlainSquare = 5000.0;
constexpr double kSmallestPlainSquare = 0.005;

constexpr Str255 kNoUnitMark = PascalString("\xCA");
constexpr Str255 kPowerUnitMark = PascalString("\xC5");
constexpr Str255 kSquaredMark = PascalString("^2_");
constexpr Str255 kThousandsMark = PascalString("3_");
constexpr Str255 kThousandthsMark = PascalString("-3_");

// The text of a unit field; a length that claims more than the field holds is cut to it.
Str255 UnitTextOf(const uint8_t (&field)[sizeof(ScalingInfo::unitText)]) {
  Str255 text;
  // The length byte takes one place of the field, so copying more than sizeof field - 1 characters
  // would read past its end.
  const uint8_t length = field[0] < sizeof field - 1 ? field[0] : uint8_t(sizeof field - 1);
  text.bytes[0] = length;
  std::memcpy(text.bytes + 1, field + 1, length);
  return text;
}

void SetUnitText(ScalingInfo& scaling, const Str255* a, const Str255* b, const Str255* c) {
  Str255 joined;
  Str255Concat(joined, a, b, c);
  Str255CopyBounded(scaling.unitText, joined, kUnitTextCapacity);
}

// Squares the units of the source's scaling and keeps the shown numbers readable by moving a
// factor of 1000 into an exponent mark before the unit.
void SquareUnits(ScalingInfo& scaling, const ChannelInfo& info) {
  const Str255 unit = UnitTextOf(scaling.unitText);
  double magnitude;
  if (scaling.valid) {
    const double g = (info.gain * kPos125Over128) * scaling.scale;
    scaling.scale = scaling.scale * g;
    // Without a unit the text stays as it is; "V" becomes "V^2_".
    if (Str255Length(unit) != 0 && Str255Compare(unit, kNoUnitMark) != 0) {
      SetUnitText(scaling, &unit, &kSquaredMark, nullptr);
    }
    magnitude = g * g;
  } else {
    const double d = kPos125Over128 * info.range;
    scaling.scale = (d * d) / (kPos125Over128 * info.gain);
    scaling.valid = true;
    SetUnitText(scaling, &unit, &kSquaredMark, nullptr);
    magnitude = d * d;
  }
  const Str255 squared = UnitTextOf(scaling.unitText);
  // With g = 80 the magnitude is 6400, above 5000: the scale is divided by 1000 and "3_" goes in
  // before the squared text. With g = 0.05 it is 0.0025, below 0.005, and the scale is multiplied
  // by 1000.
  if (magnitude > kLargestPlainSquare) {
    scaling.scale /= 1000.0;
    SetUnitText(scaling, &kPowerUnitMark, &kThousandsMark, &squared);
  } else if (magnitude < kSmallestPlainSquare) {
    scaling.scale *= 1000.0;
    SetUnitText(scaling, &kPowerUnitMark, &kThousandthsMark, &squared);
  }
}

}  // namespace

void NoiseExtension::Units(NoiseSettings* r, int16_t block, UnitsInfo* units) {
  ScalingInfo scaling{};
  FetchSourceScaling(ViewOf(*r), block, scaling);
  if (r->outputKind == kOutputPower) {
    // A constant added to the source leaves its spread unchanged, so the source's offset must not
    // shift the shown value.
    scaling.offset = 0.0;
    ChannelInfo info{};
    FetchSourceChannelInfo(ViewOf(*r), block, info);
    SquareUnits(scaling, info);
  } else if (scaling.valid) {
    scaling.offset = 0.0;
  }
  units->offset = scaling.offset;
  units->scale = scaling.scale;
  std::memcpy(units->unitText, scaling.unitText, sizeof units->unitText);
  units->valid = scaling.valid;
  units->spare = scaling.spare;
}
