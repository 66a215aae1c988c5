// Running sums over a window through which values that are not finite may pass. A plain running
// sum keeps such a value for good, long after it has left the window; these sums show what the
// arithmetic gives while the window holds one, and the sum of the window's finite values once
// it has left.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

// The finite values of a window summed, the others counted by kind: the value reads what
// adding them all would give (not a number, or an infinity), and is the finite sum alone once
// every value that is not finite has been taken away.
class SplitSum {
 public:
  void Add(double v) {
    if (std::isfinite(v)) {
      finite_ += v;
    } else {
      Count(v, 1);
    }
  }
  void Remove(double v) {
    if (std::isfinite(v)) {
      finite_ -= v;
    } else {
      Count(v, -1);
    }
  }

  bool AllFinite() const { return notANumber_ == 0 && up_ == 0 && down_ == 0; }
  double finite() const { return finite_; }
  double Value() const {
    if (notANumber_ > 0 || (up_ > 0 && down_ > 0)) return std::numeric_limits<double>::quiet_NaN();
    if (up_ > 0) return std::numeric_limits<double>::infinity();
    if (down_ > 0) return -std::numeric_limits<double>::infinity();
    return finite_;
  }

 private:
  void Count(double v, int32_t by) {
    if (std::isnan(v)) {
      notANumber_ += by;
    } else if (v > 0.0) {
      up_ += by;
    } else {
      down_ += by;
    }
  }

  double finite_ = 0.0;
  int32_t notANumber_ = 0;
  int32_t up_ = 0;    // +infinity
  int32_t down_ = 0;  // -infinity
};

// A running sum that is plain, for the fast paths to run on, until a value that is not finite
// leaves it. The window is then summed afresh and split, so that the values that are not
// finite still in it cost no fresh sum each as they leave; once the last has left, the sum is
// plain again. Steps through Slide are the slow path.
class RunningSum {
 public:
  explicit RunningSum(double plain = 0.0) : plain_(plain) {}

  bool split() const { return split_; }
  // The plain sum, while the sum is not split.
  double plain() const { return plain_; }
  void SetPlain(double v) { plain_ = v; }
  double Value() const { return split_ ? parts_.Value() : plain_; }

  // in enters and out leaves (0 for none); a plain sum becomes (in + sum) - out. When out is
  // not finite, afresh(parts) sums the window as it stands after the step into the empty parts;
  // false when it cannot (then the sum is left as it was).
  template <class Afresh>
  bool Slide(double in, double out, Afresh afresh) {
    if (split_) {
      parts_.Add(in);
      parts_.Remove(out);
    } else if (!std::isfinite(out)) {
      SplitSum fresh;
      if (!afresh(fresh)) return false;
      parts_ = fresh;
      split_ = true;
    } else {
      plain_ = (in + plain_) - out;
    }
    if (split_ && parts_.AllFinite()) {
      plain_ = parts_.finite();
      split_ = false;
    }
    return true;
  }

 private:
  double plain_;
  bool split_ = false;
  SplitSum parts_;
};
