// Building the pixel table of a byte image: its distinct tuples of the listed bands, sorted,
// with the pixels of each, gathered block by block within a fixed capacity.
#pragma once

#include <span>

#include "features/ptable.h"
#include "vorn/image.h"

namespace vorn {

// Tuple capacity of a table of nb bands: tuples and 16-bit counts take about 8 MiB.
int tableCapacity(int nb);

// The table of rows startRow to endRow − 1 (bands 0-based), printing the builder's progress
// lines. Tuples that no longer fit are dropped (the smallest new ones of a block are kept) and
// counted as misses. Counts are the true pixel counts.
PTable makePixelTable(RAMImage* image, std::span<const int32_t> bands, int startRow, int endRow);

// The plain form: every distinct tuple and its count, by sorting all pixels at once.
PTable makePixelTablePlain(RAMImage* image, std::span<const int32_t> bands, int startRow, int endRow);

}  // namespace vorn
