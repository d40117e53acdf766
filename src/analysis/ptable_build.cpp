// Building a pixel table: the tuples of a byte image are collected and ranked block by block, so
// an image of any size fits a table of fixed capacity; the plain twin builds the same table the
// slow way for the tests.
#include "analysis/ptable_build.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <vector>

#include "core/console.h"
#include "core/utility.h"

namespace vorn {

namespace {

constexpr long kBlockBytes = 1 << 20;
constexpr unsigned kTableBytes = 8 << 20;

// Times are printed as CPU microseconds × 0.01.
double elapsed(int32_t since) {
  return (cpuClock() - since) * 0.01;
}

int readBlock(RAMImage* image, std::vector<int32_t>& bands, int row, int rows, int endRow, uint8_t* out) {
  const int columns = image->imageHead.columns;
  const int nb = static_cast<int>(bands.size());
  int got = 0;
  for (; got < rows && row + got < endRow; ++got) {
    readByteBIPData(image, row + got, 0, columns, 1, nb, bands.data(),
                    out + static_cast<size_t>(got) * columns * nb);
  }
  return got * columns;
}

// The index of the first tuple not below key within the run of its first byte, or where such a
// run would begin; found tells whether it equals key.
int rankOf(const PTable& t, const uint8_t* key, bool& found) {
  const int lo = t.first[key[0]];
  found = false;
  if (lo < 0) {
    const auto* start = t.tuples.data();
    // The run would begin at the first tuple whose first byte is above key's.
    int at = 0, hi = t.count;
    while (at < hi) {
      const int mid = (at + hi) / 2;
      if (start[static_cast<size_t>(mid) * t.nBands] <= key[0])
        at = mid + 1;
      else
        hi = mid;
    }
    return at;
  }
  int a = lo, b = t.last[key[0]] + 1;
  while (a < b) {
    const int mid = (a + b) / 2;
    const int order = std::memcmp(t.tuple(mid).data(), key, t.nBands);
    if (order == 0) {
      found = true;
      return mid;
    }
    if (order < 0)
      a = mid + 1;
    else
      b = mid;
  }
  return a;
}

// Merges the k smallest distinct new tuples into the table at their ranks.
void mergeNew(PTable& t, std::vector<NewTuple>& fresh, int k) {
  const int nb = t.nBands;
  std::vector<uint8_t> merged(static_cast<size_t>(t.count + k) * nb);
  int old = 0, out = 0;
  for (int i = 0; i < k; ++i) {
    const int copy = fresh[i].rank - old;
    std::memcpy(merged.data() + static_cast<size_t>(out) * nb,
                t.tuples.data() + static_cast<size_t>(old) * nb, static_cast<size_t>(copy) * nb);
    out += copy;
    old += copy;
    std::memcpy(merged.data() + static_cast<size_t>(out++) * nb, fresh[i].bytes, nb);
  }
  std::memcpy(merged.data() + static_cast<size_t>(out) * nb, t.tuples.data() + static_cast<size_t>(old) * nb,
              static_cast<size_t>(t.count - old) * nb);
  std::memcpy(t.tuples.data(), merged.data(), merged.size());
  t.count += k;
  indexFirstBytes(t);
}

// The first index i > 0 whose tuple does not follow tuple i − 1 strictly, or 0 when none.
int firstOutOfOrder(const PTable& t) {
  for (int i = 1; i < t.count; ++i) {
    if (std::memcmp(t.tuple(i - 1).data(), t.tuple(i).data(), t.nBands) >= 0) return i;
  }
  return 0;
}

}  // namespace

void printPixel(long index, const uint8_t* bytes, int nb) {
  print("# %ld ", index);
  for (int j = 0; j < nb; ++j) print("%3ld ", static_cast<long>(bytes[j]));
  print("\n");
}

void printTuple(const PTable& table, int i) {
  printPixel(i, table.tuple(i).data(), table.nBands);
}

long checkSort(std::span<const NewTuple> sorted, int nb) {
  long wrong = 0;
  for (size_t i = 1; i < sorted.size(); ++i) {
    if (std::memcmp(sorted[i - 1].bytes, sorted[i].bytes, nb) <= 0) continue;
    print("sort wrong at %ld\n", static_cast<long>(i));
    printPixel(static_cast<long>(i - 1), sorted[i - 1].bytes, nb);
    printPixel(static_cast<long>(i), sorted[i].bytes, nb);
    ++wrong;
  }
  return wrong;
}

namespace {

// The first pair out of order with its message, on the standard error.
bool reportOrder(const PTable& table, bool merged) {
  const int i = firstOutOfOrder(table);
  if (i == 0) return true;
  printError(merged ? "merge wrong at %8ld\n" : "Wrong order at %8ld\n", static_cast<long>(i));
  printTuple(table, i - 1);
  printTuple(table, i);
  return false;
}

}  // namespace

bool checkOrder(const PTable& table) {
  return reportOrder(table, false);
}

bool checkMerge(const PTable& table) {
  return reportOrder(table, true);
}

void printList(const uint8_t* bytes, int n, int nb) {
  for (int i = 0; i < n; ++i) {
    print("%8ld ", static_cast<long>(i));
    for (int j = 0; j < nb; ++j) print("%5d", bytes[static_cast<size_t>(i) * nb + j]);
    print("\n");
  }
}

int tableCapacity(int nb) {
  return static_cast<int>(kTableBytes / static_cast<unsigned>(nb + 2) - 2);
}

namespace {

// The rows startRow … endRow − 1 of the listed bands, read a block of rows at a time.
struct Blocks {
  RAMImage* image;
  std::vector<int32_t> bands;
  int startRow, endRow, blockRows;
  std::vector<uint8_t> block;

  // Calls each(pixels, readSeconds) for every block, its pixels at the front of block.
  template <class Each>
  void forEach(Each&& each) {
    for (int row = std::max(startRow, 0); row < endRow; row += blockRows) {
      const int32_t clock = cpuClock();
      const int n = readBlock(image, bands, row, blockRows, endRow, block.data());
      each(n, elapsed(clock));
    }
  }
};

// Pass 1: the distinct tuples, block by block: those the table lacks are ranked, sorted, made
// unique and merged in while it has room.
void collectTuples(PTable& t, Blocks& blocks) {
  const int nb = static_cast<int>(blocks.bands.size());
  long pixels = 0, uniques = 0;
  double ioTime = 0, rankTime = 0, mergeTime = 0;
  blocks.forEach([&](int n, double rd) {
    int32_t clock = cpuClock();
    std::vector<NewTuple> fresh;
    for (int i = 0; i < n; ++i) {
      const uint8_t* key = blocks.block.data() + static_cast<size_t>(i) * nb;
      bool found = false;
      const int rank = t.count == 0 ? 0 : rankOf(t, key, found);
      if (!found) fresh.push_back({key, rank});
    }
    const long newCount = static_cast<long>(fresh.size());
    const double rk = elapsed(clock);
    clock = cpuClock();
    const auto less = [nb](const NewTuple& a, const NewTuple& b) {
      return std::memcmp(a.bytes, b.bytes, nb) < 0;
    };
    std::sort(fresh.begin(), fresh.end(), less);
    checkSort(fresh, nb);
    fresh.erase(std::unique(fresh.begin(), fresh.end(),
                            [nb](const NewTuple& a, const NewTuple& b) {
                              return std::memcmp(a.bytes, b.bytes, nb) == 0;
                            }),
                fresh.end());
    const int unique = static_cast<int>(fresh.size());
    const int k = std::min(t.capacity - t.count, unique);
    if (k > 0) mergeNew(t, fresh, k);
    const double mg = elapsed(clock);
    print("T:%7ld IN:%6ld NEW:%6ld U:%6ld Rd:%5.2f Rank:%5.2f Merge:%5.2f\n", static_cast<long>(t.count),
          static_cast<long>(n), newCount, static_cast<long>(unique), rd, rk, mg);
    pixels += n;
    uniques += unique;
    ioTime += rd;
    rankTime += rk;
    mergeTime += mg;
  });
  checkOrder(t);
  indexFirstBytes(t);
  print("\nN = %ld U = %ld Ratio = %6.3f\n", pixels, uniques,
        pixels > 0 ? static_cast<double>(uniques) / pixels : 0.0);
  print("ioTime: %10.3f  rankTime: %10.3f  mergeTime: %10.3f\n", ioTime, rankTime, mergeTime);
}

// Pass 2: every pixel counted at its tuple; pixels whose tuple found no room are misses.
void countTuples(PTable& t, Blocks& blocks) {
  const size_t nb = blocks.bands.size();
  print("\nPixel counting...\n");
  const int32_t clock = cpuClock();
  std::fill(t.counts.begin(), t.counts.end(), 0u);
  long misses = 0;
  blocks.forEach([&](int n, double) {
    for (int i = 0; i < n; ++i) {
      const int at = searchPTable(t, {blocks.block.data() + static_cast<size_t>(i) * nb, nb});
      if (at < 0)
        ++misses;
      else
        ++t.counts[at];
    }
  });
  print("Time used for counting: %7.3f Miss counting: %ld\n", elapsed(clock), misses);
}

}  // namespace

PTable makePixelTable(RAMImage* image, std::span<const int32_t> bandList, int startRow, int endRow) {
  std::vector<int32_t> bands(bandList.begin(), bandList.end());
  const int nb = static_cast<int>(bands.size());
  const int columns = std::max(image->imageHead.columns, 1);
  PTable t = createPTable(tableCapacity(nb), bands);
  const int blockRows = static_cast<int>(std::max<long>(1, kBlockBytes / (static_cast<long>(nb) * columns)));
  Blocks blocks{image,     std::move(bands),
                startRow,  endRow,
                blockRows, std::vector<uint8_t>(static_cast<size_t>(blockRows) * columns * nb)};
  collectTuples(t, blocks);
  countTuples(t, blocks);
  return t;
}

PTable makePixelTablePlain(RAMImage* image, std::span<const int32_t> bandList, int startRow, int endRow) {
  std::vector<int32_t> bands(bandList.begin(), bandList.end());
  const size_t nb = bands.size();
  const int columns = image->imageHead.columns;
  std::vector<uint8_t> all;
  std::vector<uint8_t> row(static_cast<size_t>(columns) * nb);
  for (int r = std::max(startRow, 0); r < endRow; ++r) {
    readByteBIPData(image, r, 0, columns, 1, static_cast<int>(nb), bands.data(), row.data());
    all.insert(all.end(), row.begin(), row.end());
  }
  std::vector<size_t> order(all.size() / nb);
  std::iota(order.begin(), order.end(), size_t{0});
  std::sort(order.begin(), order.end(),
            [&](size_t a, size_t b) { return std::memcmp(&all[a * nb], &all[b * nb], nb) < 0; });
  PTable t = createPTable(static_cast<int>(order.size()), bands);
  for (const size_t i : order) {
    const uint8_t* tuple = &all[i * nb];
    if (t.count > 0 && std::memcmp(t.tuple(t.count - 1).data(), tuple, nb) == 0) {
      ++t.counts[t.count - 1];
      continue;
    }
    std::memcpy(t.tuples.data() + static_cast<size_t>(t.count) * nb, tuple, nb);
    t.counts[t.count++] = 1;
  }
  indexFirstBytes(t);
  return t;
}

}  // namespace vorn
