// The pixel operators of the object commands: each computes one new value in single precision
// from the pixel being replaced, its operands and its position.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace vorn {

// Everything one operator may read for one pixel. x and y are the column and row indices of
// the loop, type the pixel type code of the reference image, rows and columns its size.
struct OpArgs {
  float v;  // the value being replaced
  float a, b, c, d;
  float x, y;
  float type;
  float rows, columns;
};

// Truncation toward zero that saturates; NaN gives 0.
inline int64_t saturateToInt64(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
  if (value <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(value);
}

inline int32_t saturateToInt32(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

namespace ops {

// kPosition: reads x or y; kRandom: draws from rand(), so pixels must be visited in order.
struct Base {
  static constexpr bool kPosition = false;
  static constexpr bool kRandom = false;
};

struct Assign : Base {
  static float apply(const OpArgs& p) { return p.a; }
};
struct Add : Base {
  static float apply(const OpArgs& p) { return p.v + p.a; }
};
struct Subtract : Base {
  static float apply(const OpArgs& p) { return p.v - p.a; }
};
struct Multiply : Base {
  static float apply(const OpArgs& p) { return p.v * p.a; }
};
struct MultiplyAdd : Base {
  static float apply(const OpArgs& p) {
    const float product = p.v * p.a;
    return product + p.b;
  }
};
struct Divide : Base {
  // A zero divisor stands for 1e-30, so 0 stays 0 and anything else becomes huge.
  static float apply(const OpArgs& p) {
    if (p.a == 0.0f) return static_cast<float>(static_cast<double>(p.v) / 1e-30);
    return p.v / p.a;
  }
};
struct Complement : Base {
  static float apply(const OpArgs& p) {
    const int type = static_cast<int>(p.type);
    if (type == 1) return p.v == 0.0f ? 1.0f : 0.0f;
    const int64_t value = saturateToInt64(p.v);
    const uint32_t inverted = ~static_cast<uint32_t>(static_cast<uint64_t>(value));
    switch (type) {
      case 2:
        return static_cast<float>(inverted & 15u);
      case 3:
        return static_cast<float>(inverted & 255u);
      case 4:
      case 7:
        return static_cast<float>(inverted & 65535u);
      default:
        return static_cast<float>(inverted);
    }
  }
};
struct And : Base {
  static float apply(const OpArgs& p) {
    return static_cast<float>(saturateToInt32(p.v) & saturateToInt32(p.a));
  }
};
struct Or : Base {
  static float apply(const OpArgs& p) {
    return static_cast<float>(saturateToInt32(p.v) | saturateToInt32(p.a));
  }
};
struct Xor : Base {
  static float apply(const OpArgs& p) {
    return static_cast<float>(saturateToInt32(p.v) ^ saturateToInt32(p.a));
  }
};
struct Power : Base {
  static float apply(const OpArgs& p) {
    return static_cast<float>(std::pow(static_cast<double>(std::fabs(p.v)), static_cast<double>(p.a)));
  }
};
struct Linear : Base {
  // Maps [a, b] onto [c, d], clamping outside; a reversed interval maps in reverse.
  static float apply(const OpArgs& p) {
    const float width = p.b - p.a;
    if (width == 0.0f) return p.v;
    if (width > 0.0f) {
      if (p.v < p.a) return p.c;
      if (p.v > p.b) return p.d;
    } else {
      if (p.v > p.a) return p.c;
      if (p.v < p.b) return p.d;
    }
    const float offset = p.v - p.a;
    const float t = offset / width;
    const float rest = 1.0f - t;
    const float low = p.c * rest;
    const float high = p.d * t;
    return low + high;
  }
};
struct IntegerDivide : Base {
  // In 64 bits, so -2147483648 / -1 does not trap.
  static float apply(const OpArgs& p) {
    const int64_t divisor = saturateToInt32(p.a);
    if (divisor == 0) return 2147483648.0f;
    return static_cast<float>(static_cast<int64_t>(saturateToInt32(p.v)) / divisor);
  }
};
struct Modulo : Base {
  // A zero divisor leaves the pixel as it is.
  static float apply(const OpArgs& p) {
    const int64_t divisor = saturateToInt32(p.a);
    if (divisor == 0) return p.v;
    return static_cast<float>(static_cast<int64_t>(saturateToInt32(p.v)) % divisor);
  }
};
struct Minimum : Base {
  static float apply(const OpArgs& p) { return p.v > p.a ? p.a : p.v; }
};
struct Maximum : Base {
  static float apply(const OpArgs& p) { return p.v >= p.a ? p.v : p.a; }
};

struct Equal {
  static bool holds(float v, float a) { return v == a; }
};
struct LessEqual {
  static bool holds(float v, float a) { return v <= a; }
};
struct Less {
  static bool holds(float v, float a) { return v < a; }
};
struct GreaterEqual {
  static bool holds(float v, float a) { return v >= a; }
};
struct Greater {
  static bool holds(float v, float a) { return v > a; }
};

// Three operands: b or c; two: b or the pixel; one: 255 or the pixel.
template <class Compare>
struct Choose3 : Base {
  static float apply(const OpArgs& p) { return Compare::holds(p.v, p.a) ? p.b : p.c; }
};
template <class Compare>
struct Choose2 : Base {
  static float apply(const OpArgs& p) { return Compare::holds(p.v, p.a) ? p.b : p.v; }
};
template <class Compare>
struct Choose1 : Base {
  static float apply(const OpArgs& p) { return Compare::holds(p.v, p.a) ? 255.0f : p.v; }
};

struct Negate : Base {
  static float apply(const OpArgs& p) { return -p.v; }
};

// Position values wrap for the packed and byte types so that the pattern stays visible.
inline float reduceForType(float value, float type) {
  const int64_t whole = saturateToInt64(value);
  switch (static_cast<int>(type)) {
    case 1:
      return static_cast<float>(whole % 2);
    case 2:
      return static_cast<float>(whole % 16);
    case 3:
      return static_cast<float>(whole % 256);
    default:
      return value;
  }
}

struct PositionBase : Base {
  static constexpr bool kPosition = true;
};
struct InitX : PositionBase {
  static float apply(const OpArgs& p) { return reduceForType(p.x, p.type); }
};
struct InitY : PositionBase {
  static float apply(const OpArgs& p) { return reduceForType(p.y, p.type); }
};
struct InitXY : PositionBase {
  static float apply(const OpArgs& p) { return reduceForType(p.x + p.y, p.type); }
};

struct Random : Base {
  static constexpr bool kRandom = true;
  static float apply(const OpArgs& p) {
    const float draw = static_cast<float>(std::rand()) / 2147483648.0f;
    return draw * p.a;
  }
};

struct Ring : PositionBase {
  // The pixel's own value is the number of rings from the centre to a corner.
  static float apply(const OpArgs& p) {
    constexpr double kPi = 3.141592653589793;
    const float dx = p.x - p.columns / 2.0f;
    const float dy = p.y - p.rows / 2.0f;
    const float distance = dx * dx + dy * dy;
    const float corner = (p.columns * p.columns + p.rows * p.rows) / 4.0f;
    const float rho = std::sqrt(distance / corner);
    return static_cast<float>(127.5 * std::sin(2.0 * kPi * rho * p.v) + 127.5);
  }
};

}  // namespace ops
}  // namespace vorn
