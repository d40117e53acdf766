// The illumination models of shaded relief: one output row from two rows of a digital elevation
// model, the sun's direction and a fixed or perspective view direction.
#pragma once

#include <span>

namespace vorn {

enum ReliefModel : int { kLambert, kSine, kTang, kSpecular, kHotspot, kHotspotE };

struct ReliefGeometry {
  int model = kLambert;
  float gx = 0, gy = 0;          // gradient factors −2·zs/dx and 2·zs/dy
  float Lx = 0, Ly = 0, Lz = 1;  // sun (east, north, up)
  float Vx = 0, Vy = 0, Vz = 1;  // fixed view of LAMBERT
  float dx = 1, xc = 0, h = 1;   // perspective: cell width, focal column, height
  float scale = 255, power = 1, offset = 0, gain = 0.5f;
  float lobeSine = 1;  // sin of the HLE lobe angle
};

// Fills out (columns values) from the previous and current DEM rows; Y is the row's ground offset
// from the focal point. Column 0 takes column 1's value; a single column has no slope across.
void reliefRow(const ReliefGeometry& g, std::span<const float> previous, std::span<const float> current,
               float Y, std::span<float> out);
// The same row one cell at a time, which reliefRow must match bit for bit.
void reliefRowPlain(const ReliefGeometry& g, std::span<const float> previous, std::span<const float> current,
                    float Y, std::span<float> out);

// The 2 × 2 means of two model rows (the ends: the means of the two rows' end values).
void averageRows(std::span<const float> previous, std::span<const float> current, std::span<float> out);

}  // namespace vorn
