// Radiometric profiles: sums of values per column, row or radius turned into a smoothed
// correction relative to its own average, and the histogram-matching table.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace vorn {

enum SmetricModel : int { kAdditive = 8, kMultiplicative = 9 };

// Replaces sum and count by their sums over a box of w positions (edge values repeated).
void boxSmooth(std::vector<double>& sum, std::vector<double>& count, int w);

// The correction profile of the sums: mean − dark (1e-32 for an exact 0), then, relative to the
// average mean, differences (ADD) or ratios (MULTI). Answers the first position without values,
// or −1.
int makeProfile(const std::vector<double>& sum, const std::vector<double>& count, double dark, int model,
                bool singleMeans, std::vector<double>& profile);

// The table that maps the input's cumulative histogram onto the reference's (byte values).
std::array<uint8_t, 256> matchHistograms(std::span<const double> input, std::span<const double> reference);

}  // namespace vorn
