// The soak's source signal, cheap enough for 10^8 samples: uniform noise whose level and
// spread change in segments of random length, so that loud stretches are followed by quiet
// ones (where a running sum's rounding from the loud past shows most) and levels move.
#pragma once

#include <cmath>
#include <cstdint>

class SoakSignal {
 public:
  explicit SoakSignal(uint64_t seed) : state_(seed) { NewSegment(); }

  float Next() {
    if (--left_ == 0) NewSegment();
    return float(level_ + spread_ * (2.0 * Uniform() - 1.0));
  }

  // A uniform value in [0, 1) (splitmix64).
  double Uniform() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return double((z ^ (z >> 31)) >> 11) * 0x1.0p-53;
  }

 private:
  // Levels in [-10, 10], spreads from 0.1 to 10 (40 dB), segments of 1000 to 300000 samples.
  void NewSegment() {
    level_ = 20.0 * Uniform() - 10.0;
    spread_ = 0.1 * std::pow(100.0, Uniform());
    left_ = 1000 + int64_t(Uniform() * 299000.0);
  }

  uint64_t state_;
  double level_ = 0.0;
  double spread_ = 1.0;
  int64_t left_ = 0;
};
