// The band arithmetic modules of rimage calc, one row at a time: each module's pixel rule over the
// interleaved input values, and the one switch that picks the rule before the row loop runs.
#include "analysis/band_modules.h"

#include <cmath>

namespace vorn {

namespace {

// Zero denominators of the ratios.
constexpr float kTiny = 1e-30f;

// Matches an exact zero of either sign; a small non-zero denominator passes unchanged. A numerator
// of 2 over 0 gives about 2e30, so the sign of the result follows the numerator.
float nonZero(float v) {
  return v == 0 ? kTiny : v;
}

// Needs four input values a pixel. With g = 100, o = 0 and inputs 5, 3, 9, 5 the output is 100 · 2
// / 4 = 50.
void dratio(std::span<const float> p, const ModuleRow& r) {
  const float g = p[0], o = p[1];
  for (int c = 0; c < r.columns; ++c) {
    const float* x = &r.in[static_cast<size_t>(c) * r.nIn];
    r.out[c] = o + g * (x[0] - x[1]) / nonZero(x[2] - x[3]);
  }
}

void ratio(std::span<const float> p, const ModuleRow& r) {
  const float g = p[0], o = p[1], c0 = p[2], c1 = p[3];
  for (int c = 0; c < r.columns; ++c) {
    const float* x = &r.in[static_cast<size_t>(c) * r.nIn];
    r.out[c] = o + g * (x[0] - c0) / nonZero(x[1] - c1);
  }
}

// s scales the second band after its offset c1 is removed. With no offsets, s = 1, g = o = 100 and
// inputs 3 and 1, the output is 100 + 100 · 2 / 4 = 150.
void nratio(std::span<const float> p, const ModuleRow& r) {
  const float c0 = p[0], c1 = p[1], s = p[2], g = p[3], o = p[4];
  for (int c = 0; c < r.columns; ++c) {
    const float* x = &r.in[static_cast<size_t>(c) * r.nIn];
    const float a = x[0] - c0, b = (x[1] - c1) * s;
    r.out[c] = o + g * (a - b) / nonZero(a + b);
  }
}

// Parameters come in pairs per band, gain then offset, and the offset goes first: 30 with gain 2
// and offset 10 becomes 40. Output is interleaved like the input.
void stretch(std::span<const float> p, const ModuleRow& r) {
  for (size_t t = 0; t < static_cast<size_t>(r.columns) * r.nIn; ++t) {
    const size_t j = t % r.nIn;
    r.out[t] = (r.in[t] - p[2 * j + 1]) * p[2 * j];
  }
}

// Every band uses the one exponent coefficient k.
void dev(std::span<const float> p, const ModuleRow& r) {
  const float k = p[0], d = p[1], h = p[3], sx = p[4], sy = p[5], cx = p[6], cy = p[7];
  const float dy = (static_cast<float>(r.row) - cy) * sy;
  for (int c = 0; c < r.columns; ++c) {
    const float dx = (cx - static_cast<float>(c)) * sx;
    // Zero at the centre (cx, cy) and growing with distance: a scaled distance of 3 with h = 4
    // gives sqrt(25 / 16) - 1 = 0.25. h must not be zero.
    const float t = std::sqrt((dy * dy + dx * dx + h * h) / (h * h)) - 1;
    const float gain = std::exp(k * t);
    for (int j = 0; j < r.nIn; ++j) {
      const size_t at = static_cast<size_t>(c) * r.nIn + j;
      // Scales the deviation from d, so a value equal to d stays put whatever the gain.
      r.out[at] = gain * (r.in[at] - d) + d;
    }
  }
}

void linear(std::span<const float> p, const ModuleRow& r) {
  for (int c = 0; c < r.columns; ++c) {
    // The constant term follows the nIn weights, so params holds nIn + 1 values.
    float v = p[r.nIn];
    for (int j = 0; j < r.nIn; ++j) v += p[j] * r.in[static_cast<size_t>(c) * r.nIn + j];
    r.out[c] = v;
  }
}

void average(std::span<const float> p, const ModuleRow& r) {
  const float x = p[0];
  for (int c = 0; c < r.columns; ++c) {
    float sum = 0;
    bool over = false;
    // One band at or above x settles the pixel as x, and the remaining bands are not read.
    for (int j = 0; j < r.nIn && !over; ++j) {
      const float v = r.in[static_cast<size_t>(c) * r.nIn + j];
      over = v >= x;
      sum += v;
    }
    r.out[c] = over ? x : sum / static_cast<float>(r.nIn);
  }
}

void normalize(const ModuleRow& r) {
  for (int c = 0; c < r.columns; ++c) {
    float sum = 0;
    for (int j = 0; j < r.nRef; ++j) sum += r.ref[static_cast<size_t>(c) * r.nRef + j];
    // nRef must be at least 1: 0 / 0 is NaN, which nonZero lets through.
    const float mean = nonZero(sum / static_cast<float>(r.nRef));
    for (int j = 0; j < r.nIn; ++j) {
      const size_t at = static_cast<size_t>(c) * r.nIn + j;
      r.out[at] = r.in[at] / mean;
    }
  }
}

}  // namespace

void runModule(int module, std::span<const float> params, const ModuleRow& r) {
  switch (module) {
    case kDratio:
      return dratio(params, r);
    case kRatio:
      return ratio(params, r);
    case kNratio:
      return nratio(params, r);
    case kStretch:
      return stretch(params, r);
    case kDev:
      return dev(params, r);
    case kLinear:
      return linear(params, r);
    case kAvg:
      return average(params, r);
    // kNorm lands here, as does a value outside the enum; it takes its divisor from r.ref and no
    // parameters.
    default:
      return normalize(r);
  }
}

}  // namespace vorn
