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

// A pixel of a block whose tuple the table lacks, with the index at which it would be inserted.
struct NewTuple {
  const uint8_t* bytes;
  int rank;
};

// The checks of the builder's order, on the console. printPixel and printTuple write "# INDEX "
// and "%3ld " for each byte on the standard output.
void printPixel(long index, const uint8_t* bytes, int nb);
void printTuple(const PTable& table, int i);
// Every pair of the sorted new pixels out of order: "sort wrong at %ld\n" and both pixels, on the
// standard output. Answers the number of such pairs.
long checkSort(std::span<const NewTuple> sorted, int nb);
// The first pair of the table not strictly ascending: "Wrong order at %8ld\n" on the standard
// error with the later index, and both tuples. True when the table is in order.
bool checkOrder(const PTable& table);
// The same check as the merge would report it: "merge wrong at %8ld\n" on the standard error.
bool checkMerge(const PTable& table);
// n tuples of nb bytes: "%8ld " with the index, "%5d" for each byte, on the standard output.
void printList(const uint8_t* bytes, int n, int nb);

}  // namespace vorn
