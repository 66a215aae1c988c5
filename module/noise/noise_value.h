// The value a Noise output shows for a sum of squared deviations over a count of samples.
#pragma once

#include <cmath>
#include <cstdint>

#include "framework/module_constants.h"

constexpr int16_t kOutputPower = 1;

// How the sums become outputs: a standard deviation or a power, and the factor on both.
struct NoiseValueForm {
  bool power;
  double scale;

  // A sum that rounding has made negative gives 0.
  float operator()(double sumSqDev, int32_t count) const {
    if (sumSqDev < 0.0) return 0.0f;
    if (power) return float(sumSqDev * scale / (double(count) * kPos125Over128));
    return float(std::sqrt(sumSqDev / double(count)) * scale);
  }
};

// The values of many sums over one count: the division by the count is made once, as a
// factor, which moves a value by no more than the last place of a double.
class NoiseValuesOver {
 public:
  NoiseValuesOver(const NoiseValueForm& form, int32_t count)
      : power_(form.power),
        scale_(form.scale),
        factor_(form.power ? form.scale / (double(count) * kPos125Over128) : 1.0 / double(count)) {}

  float operator()(double sumSqDev) const {
    return power_ ? Of<true>(sumSqDev) : Of<false>(sumSqDev);
  }

  // The values of count sums, out[k] that of sums[k], several at a time with vector
  // instructions: the same bits as one at a time.
  void Run(const double* sums, int32_t count, float* out) const;

  bool power() const { return power_; }
  double factor() const { return factor_; }
  double scale() const { return scale_; }

  // The value for an output kind known where it is formed. A sum that rounding has made
  // negative gives 0, as the factor and the scale are positive; the test does not branch.
  template <bool kPower>
  float Of(double sumSqDev) const {
    const double s = sumSqDev < 0.0 ? 0.0 : sumSqDev;
    if constexpr (kPower) {
      return float(s * factor_);
    } else {
      return float(std::sqrt(s * factor_) * scale_);
    }
  }

 private:
  bool power_;
  double scale_;
  double factor_;
};

inline NoiseValueForm ValueFormOf(int16_t outputKind, double scale) {
  return {outputKind == kOutputPower, scale};
}
