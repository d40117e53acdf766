// Small functions every module uses: rounding, CPU time, and the console's yes/no prompt.
#pragma once

#include <cstdint>
#include <limits>

namespace vorn {

// The nearest integer, halves away from zero (x + 0.5 truncated, or x - 0.5 for x < 0),
// saturated to the int range; NaN gives 0.
int roundHalfAway(double x);

// The process's user CPU time in microseconds as a signed 32-bit number (it wraps after about
// 35 minutes of CPU time).
int32_t cpuClock();

// A float or double converted to an integer type with saturation; NaN gives 0.
template <class Int, class Real>
Int saturateCast(Real x) {
  if (!(x == x)) return 0;
  if (x <= static_cast<Real>(std::numeric_limits<Int>::min())) return std::numeric_limits<Int>::min();
  if (x >= static_cast<Real>(std::numeric_limits<Int>::max())) return std::numeric_limits<Int>::max();
  return static_cast<Int>(x);
}

}  // namespace vorn
