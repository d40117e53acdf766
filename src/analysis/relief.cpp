// The light models of shaded relief, one output row at a time from two rows of elevations:
// each cell's normal, its brightness under the sun and the averaging of neighbouring rows.
#include "analysis/relief.h"

#include <cmath>

namespace vorn {

namespace {

float lobeOf(const ReliefGeometry& g, float lambert, float lv) {
  switch (g.model) {
    case kSpecular: {
      const float r = 2 * lambert - lv;
      return r > 0 ? std::pow(r, g.power) : 0.0f;
    }
    case kHotspot:
      // A negative base has no real power unless the power is whole.
      if (lv < 0 && g.power != std::floor(g.power)) return 0.0f;
      return std::pow(lv, g.power);
    default: {
      // The lobe peaks where the focal point looks along the sun.
      const float G = lv < 0 ? 0.0f : lv;
      return std::exp(-std::pow(std::sqrt(std::fmax(0.0f, 1 - G * G)) / g.lobeSine, g.power));
    }
  }
}

float cellValue(const ReliefGeometry& g, float t, float u, int i, float Y) {
  const float q = t * t + u * u + 1;
  switch (g.model) {
    case kLambert:
      return g.scale * (t * g.Lx + u * g.Ly - g.Lz) * (t * g.Vx + u * g.Vy - g.Vz) / q;
    case kSine:
      return g.scale * std::sqrt(1 - 1 / q);
    case kTang:
      return g.scale * std::sqrt(t * t + u * u);
    default:
      break;
  }
  const float X = (static_cast<float>(i) - g.xc) * g.dx;
  const float D = std::sqrt(X * X + Y * Y + g.h * g.h);
  const float vx = -X / D, vy = -Y / D, vz = g.h / D;
  const float lambert = (t * g.Lx + u * g.Ly - g.Lz) * (t * vx + u * vy - vz) / q;
  const float lv = g.Lx * vx + g.Ly * vy + g.Lz * vz;
  return g.scale * (g.gain * lobeOf(g, lambert, lv) + (1 - g.gain) * lambert) + g.offset;
}

}  // namespace

// LAMBERT over columns 1 to w − 1, compiled for AVX2 as well and chosen at run time. Each lane
// does cellValue's arithmetic for one cell in the same order, so every clone gives the same bits.
[[gnu::target_clones("avx2", "default")]] void lambertColumns(const ReliefGeometry& g,
                                                              const float* __restrict p,
                                                              const float* __restrict c,
                                                              float* __restrict out, int w) {
  // The geometry is read once for the row.
  const float gx = g.gx, gy = g.gy, scale = g.scale;
  const float Lx = g.Lx, Ly = g.Ly, Lz = g.Lz, Vx = g.Vx, Vy = g.Vy, Vz = g.Vz;
  for (int i = 1; i < w; ++i) {
    const float t = gx * ((p[i - 1] - p[i]) + (c[i - 1] - c[i]));
    const float u = gy * ((p[i - 1] + p[i]) - (c[i - 1] + c[i]));
    const float q = t * t + u * u + 1;
    out[i] = scale * (t * Lx + u * Ly - Lz) * (t * Vx + u * Vy - Vz) / q;
  }
}

void reliefRowPlain(const ReliefGeometry& g, std::span<const float> p, std::span<const float> c, float Y,
                    std::span<float> out) {
  const int w = static_cast<int>(out.size());
  if (w == 1) {
    out[0] = cellValue(g, 0, g.gy * ((p[0] + p[0]) - (c[0] + c[0])), 0, Y);
    return;
  }
  for (int i = 1; i < w; ++i) {
    const float t = g.gx * ((p[i - 1] - p[i]) + (c[i - 1] - c[i]));
    const float u = g.gy * ((p[i - 1] + p[i]) - (c[i - 1] + c[i]));
    out[i] = cellValue(g, t, u, i, Y);
  }
  out[0] = out[1];
}

void reliefRow(const ReliefGeometry& g, std::span<const float> p, std::span<const float> c, float Y,
               std::span<float> out) {
  const int w = static_cast<int>(out.size());
  if (g.model != kLambert || w == 1) {
    reliefRowPlain(g, p, c, Y, out);
    return;
  }
  lambertColumns(g, p.data(), c.data(), out.data(), w);
  out[0] = out[1];
}

void averageRows(std::span<const float> p, std::span<const float> c, std::span<float> out) {
  const int w = static_cast<int>(out.size());
  if (w == 0) return;
  out[0] = (p[0] + c[0]) / 2;
  for (int i = 1; i < w - 1; ++i) out[i] = (p[i] + p[i + 1] + c[i] + c[i + 1]) / 4;
  if (w > 1) out[w - 1] = (p[w - 1] + c[w - 1]) / 2;
}

}  // namespace vorn
