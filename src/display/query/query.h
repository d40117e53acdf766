// The read-only queries of a gimg view (pixels, lines, profiles, sections, histograms,
// statistics) and the helpers they share: formatted appends and band selection.
#pragma once

#include <string>

#include "display/master.h"

namespace vorn {

// Appends printf-style text of any length.
[[gnu::format(printf, 2, 3)]] void appendf(std::string& out, const char* format, ...);

// The image a query reads; fails with "Image not configured" when there is none.
RAMImage* queryImage(GimgMaster* master);

// The file column and row of the view point (x, y); fails with "Undefined column " or "Undefined row".
void queryPoint(GimgMaster* master, const char* x, const char* y, int* column, int* row);

// True when the view shows its data through the head's palette.
inline bool paletteView(const GimgMaster* master) {
  return master->head.paletteSize > 0;
}

// The band that holds palette indices: the layer band, else band 1 (0-based, wrapped).
int indexBand(const GimgMaster* master, const RAMImage* image);

// Counts of line, profile and section samples beyond this fail as an allocation would.
constexpr long long kMaxSamples = 1LL << 24;

}  // namespace vorn
