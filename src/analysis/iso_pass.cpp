// The clustering passes: nearest-class search with class creation, passes over sampled rows or
// over the pixel table, the mean update with compaction, and the acceleration step.
#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <ctime>
#include <vector>

#include "analysis/iso.h"
#include "core/console.h"
#include "vorn/core.h"

namespace vorn {

namespace {

// Loops without a pass limit still end here, so no data can keep them going for ever.
constexpr int kMergePassLimit = 100000;

void newClass(Iso& iso, const float* x);

// The squared, scaled distance to each class in order; the band loop stops once the partial sum
// exceeds the best so far, and the search at the first class within disFast.
}  // namespace

int isoNearest(const Iso& iso, const float* x, float& best) {
  const IsoClasses& c = iso.classes;
  const int nb = c.nb, nc = c.size();
  const float* scale = iso.scale.data();
  best = FLT_MAX;
  int chosen = 0;
  for (int i = 0; i < nc; ++i) {
    const float* mean = c.mean.data() + static_cast<size_t>(i) * nb;
    float s = 0;
    for (int j = 0; j < nb; ++j) {
      const float t = (x[j] - mean[j]) / scale[j];
      s += t * t;
      if (s > best) break;
    }
    if (s < best) {
      best = s;
      chosen = i;
    }
    if (s < iso.disFast) {
      chosen = i;
      break;
    }
  }
  return chosen;
}

namespace {

// Classes of the table: a multiple of the vector width, grown by doubling as classes come, so
// that every row of the table is whole vectors.
int distanceStride(int classes) {
  int stride = 16;
  while (stride < classes) stride *= 2;
  return stride;
}

void fillDistances(Iso& iso, int from) {
  const IsoClasses& c = iso.classes;
  const int nb = c.nb, nc = c.size();
  if (nc > iso.distanceStride) {
    iso.distanceStride = distanceStride(nc);
    from = 0;
  }
  const size_t stride = static_cast<size_t>(iso.distanceStride);
  iso.distances.resize(stride * nb * 256);
  for (int j = 0; j < nb; ++j) {
    const float scale = iso.scale[j];
    float* rows = iso.distances.data() + static_cast<size_t>(j) * 256 * stride;
    for (int i = from; i < nc; ++i) {
      const float mean = c.mean[static_cast<size_t>(i) * nb + j];
      for (int v = 0; v < 256; ++v) {
        const float t = (static_cast<float>(v) - mean) / scale;
        rows[v * stride + i] = t * t;
      }
    }
  }
}

// The distance table, filled again first when a change of the classes left it stale.
const float* freshDistances(Iso& iso) {
  if (iso.distancesStale) {
    fillDistances(iso, 0);
    iso.distancesStale = false;
  }
  return iso.distances.data();
}

using Floats8 = float __attribute__((vector_size(32)));
using Ints8 = int __attribute__((vector_size(32)));

// Eight running choices, one a lane: the first least sum and its class, the first class within
// fast and its sum (INT_MAX before there is one).
struct LaneChoices {
  Floats8 least, withinSum;
  Ints8 at, within;
};

// Each lane's choice moved to lane L[l].
template <int... L>
[[gnu::always_inline]] inline LaneChoices partners(const LaneChoices& c) {
  return {__builtin_shufflevector(c.least, c.least, L...),
          __builtin_shufflevector(c.withinSum, c.withinSum, L...), __builtin_shufflevector(c.at, c.at, L...),
          __builtin_shufflevector(c.within, c.within, L...)};
}

// Lane by lane, the other choice where its least is less, or equal at an earlier class; the
// earlier class within fast.
[[gnu::always_inline]] inline void merge(LaneChoices& c, const LaneChoices& o) {
  const Ints8 other = (o.least < c.least) | ((o.least == c.least) & (o.at < c.at));
  c.least = other ? o.least : c.least;
  c.at = other ? o.at : c.at;
  const Ints8 earlier = o.within < c.within;
  c.within = earlier ? o.within : c.within;
  c.withinSum = earlier ? o.withinSum : c.withinSum;
}

// Eight classes to a vector, lane l seeing the classes l, l + 8, …: a class's sum is added in
// band order from 0, as the plain search adds it, and each lane keeps its first least sum and
// its first sum within fast. A lane's first least is the first least of its classes, so the
// least of the eight, the lowest class among equal ones, is the first least of all.
[[gnu::target_clones("avx2", "default")]] int nearestInLanes(const float* table, int stride, int nb,
                                                             const uint8_t* x, int nc, float fast,
                                                             float* best) {
  LaneChoices c = {};
  c.least += FLT_MAX;
  c.within += INT_MAX;
  Ints8 index = {0, 1, 2, 3, 4, 5, 6, 7};
  for (int i = 0; i < nc; i += 8, index += 8) {
    Floats8 s = {};
    for (int j = 0; j < nb; ++j) {
      Floats8 v;
      std::memcpy(&v, table + (static_cast<size_t>(j) * 256 + x[j]) * stride + i, sizeof v);
      s += v;
    }
    const Ints8 live = index < nc;
    const Ints8 better = live & (s < c.least);  // false for NaN, as in the plain search
    c.least = better ? s : c.least;
    c.at = better ? index : c.at;
    const Ints8 first = live & (s < fast) & (c.within == INT_MAX);
    c.within = first ? index : c.within;
    c.withinSum = first ? s : c.withinSum;
  }
  merge(c, partners<4, 5, 6, 7, 0, 1, 2, 3>(c));
  merge(c, partners<2, 3, 0, 1, 6, 7, 4, 5>(c));
  merge(c, partners<1, 0, 3, 2, 5, 4, 7, 6>(c));
  // Every class before the first within fast lies at or above it, so the least up to that
  // class is its own sum.
  if (c.within[0] != INT_MAX) {
    *best = c.withinSum[0];
    return c.within[0];
  }
  *best = c.least[0];
  return c.at[0];
}

}  // namespace

int isoNearestInTablePlain(const float* table, int stride, int nb, const uint8_t* x, int nc, float fast,
                           float& best) {
  std::vector<float> sums(static_cast<size_t>(std::max(nc, 1)));
  for (int i = 0; i < nc; ++i) {
    float s = 0;
    for (int j = 0; j < nb; ++j) s += table[(static_cast<size_t>(j) * 256 + x[j]) * stride + i];
    sums[i] = s;
  }
  int end = nc, within = -1;
  for (int i = 0; i < nc; ++i) {
    if (sums[i] < fast) {
      within = i;
      end = i + 1;
      break;
    }
  }
  float least = FLT_MAX;
  int chosen = 0;
  for (int i = 0; i < end; ++i) {
    const bool better = sums[i] < least;  // false for NaN, as in the plain search
    least = better ? sums[i] : least;
    chosen = better ? i : chosen;
  }
  best = least;
  return within >= 0 ? within : chosen;
}

int isoNearestInTable(const float* table, int stride, int nb, const uint8_t* x, int nc, float fast,
                      float& best) {
  return nearestInLanes(table, stride, nb, x, nc, fast, &best);
}

// The sums of the classes from the table, then the plain search's choice among them: a partial
// sum that exceeds the best can only grow, so stopping early there never changes the choice.
int isoNearestBytes(Iso& iso, const uint8_t* x, float& best) {
  const float* table = freshDistances(iso);  // first: filling the table sets its stride
  return isoNearestInTable(table, iso.distanceStride, iso.nb(), x, iso.nc(), iso.disFast, best);
}

namespace {

// A new class's tuples: each cached tuple nearer (unscaled) to it than to its class moves over.
void updateTupleCache(Iso& iso) {
  IsoClasses& c = iso.classes;
  const int n = iso.nc() - 1, nb = c.nb;
  const float* fresh = c.meanOf(n);
  for (int s = 0; s < iso.table.count; ++s) {
    const int cached = iso.tupleClass[s];
    if (cached < 0) continue;
    const uint8_t* t = iso.table.tuple(s).data();
    const float* old = c.meanOf(cached);
    float d = 0;
    for (int j = 0; j < nb; ++j) {
      const float a = old[j] - t[j], b = fresh[j] - t[j];
      d += a * a - b * b;
    }
    if (d > 0) iso.tupleClass[s] = static_cast<int16_t>(n);
  }
}

void newClass(Iso& iso, const float* x) {
  const int n = iso.nc();
  iso.classes.resize(n + 1);
  std::copy_n(x, iso.nb(), iso.classes.meanOf(n));
  if (!iso.distancesStale) fillDistances(iso, n);
  if (iso.updateCache && iso.tableMode) updateTupleCache(iso);
}

int tableClass(Iso& iso, const uint8_t* tuple) {
  const int at = searchPTable(iso.table, {tuple, static_cast<size_t>(iso.nb())});
  if (at >= 0) {
    ++iso.hitCount;
    const int cached = iso.tupleClass[at];
    if (cached >= 0) {
      iso.classes.add(cached, tuple, 1);
      ++iso.findCount;
      return cached;
    }
  }
  const int c = isoByteClass(iso, tuple);
  if (at >= 0) iso.tupleClass[at] = static_cast<int16_t>(c);
  return c;
}

void isoLine(Iso& iso, int row, int step, bool allowNew, bool write, std::vector<uint8_t>& classRow) {
  iso.allowNew = allowNew;
  const int nb = iso.nb();
  const int n = iso.cols > 0 ? (iso.cols - 1) / step + 1 : 0;
  if (iso.tableMode || iso.byteInput) {
    std::vector<uint8_t> bytes(static_cast<size_t>(std::max(n, 1)) * nb);
    readByteBIPData(iso.input.get(), iso.inRow + row, iso.inCol, iso.cols, step, nb, iso.bands.data(),
                    bytes.data());
    if (iso.tableMode) {
      for (int k = 0; k < n; ++k) {
        classRow[static_cast<size_t>(k) * step] =
            static_cast<uint8_t>(tableClass(iso, bytes.data() + static_cast<size_t>(k) * nb));
      }
    } else {
      isoByteRow(iso, bytes.data(), n, classRow.data(), step);
    }
  } else {
    std::vector<float> pixels(static_cast<size_t>(std::max(n, 1)) * nb);
    readFloatBIPData(iso.input.get(), iso.inRow + row, iso.inCol, iso.cols, step, nb, iso.bands.data(),
                     pixels.data());
    for (int k = 0; k < n; ++k) {
      classRow[static_cast<size_t>(k) * step] =
          static_cast<uint8_t>(isoClass(iso, pixels.data() + static_cast<size_t>(k) * nb));
    }
  }
  // Window rows beyond the output are classified but have nowhere to go.
  if ((write || (!allowNew && step == 1)) && row < iso.outRows && iso.outCols > 0) {
    putByteBILData(iso.output.get(), iso.outRow + row, iso.outCol, iso.outCols, iso.outBand, classRow.data());
  }
}

float passShare(const Iso& iso) {
  return 1.0f / static_cast<float>(iso.maxPasses + 9);
}

void report(const Iso& iso, long seconds, int step) {
  if (!iso.verbose) return;
  print("ir %2d dt %ld wcv %5.3f cv %5.3f RMS %7.4f cvRMS %7.4f sk %2ld\n", iso.passNo, seconds,
        static_cast<double>(iso.weightedRatio), static_cast<double>(iso.minRatio),
        static_cast<double>(iso.rms), static_cast<double>(iso.cvLimit), static_cast<long>(step));
  print("nc %d ncMax %d DIS %.4f hit %ld find %ld total %ld\n", iso.nc(), iso.ncMax,
        static_cast<double>(iso.dis), static_cast<long>(iso.hitCount), static_cast<long>(iso.findCount),
        static_cast<long>(iso.totalCount));
}

void tablePass(Iso& iso) {
  const std::time_t start = std::time(nullptr);
  if (iso.verbose) print("isoTableClassify...\n");
  const bool allowNew = iso.allowNew, updateCache = iso.updateCache;
  iso.allowNew = true;
  iso.updateCache = false;
  iso.hitCount = iso.totalCount = iso.findCount = 0;
  ++iso.passNo;
  const int count = iso.table.count;
  const int d = std::max(1, static_cast<int>(count / 10 + 0.5));
  float progress = iso.progress;
  iso.distancesStale = true;
  for (int s = 0; s < count; ++s) {
    const uint8_t* t = iso.table.tuple(s).data();
    const int c = isoByteClass(iso, t);
    iso.tupleClass[s] = static_cast<int16_t>(c);
    const int64_t w = static_cast<int64_t>(iso.table.counts[s]) - 1;
    if (w > 0) iso.classes.add(c, t, w);
    if ((s + 1) % d == 0) {
      if (iso.verbose) print("  %3ld percent done...\n", static_cast<long>((s + 1) / d) * 10);
      progress += 0.1f * passShare(iso);
      meterSet("gisoc", progress);
    }
  }
  iso.progress += passShare(iso);
  meterSet("gisoc", iso.progress);
  iso.minRatio = isoMinCV(iso);
  isoSpeed(iso);
  FeaturePtr f = isoFeature(iso);
  if (iso.verbose) isoPrint(*f, 1);
  writeFeatures(iso.featurePath, *f);
  iso.updateCache = updateCache;
  iso.allowNew = allowNew;
  if (iso.verbose) {
    print("ir %2d dt %4ld wcv %5.3f cv %5.3f RMS %7.4f cvRMS %7.4f\n", iso.passNo,
          static_cast<long>(std::time(nullptr) - start), static_cast<double>(iso.weightedRatio),
          static_cast<double>(iso.minRatio), static_cast<double>(iso.rms), static_cast<double>(iso.cvLimit));
    print("nc %d ncMax %d DIS %.4f nTuples: %d total: %d\n", iso.nc(), iso.ncMax,
          static_cast<double>(iso.dis), iso.table.count, static_cast<int>(iso.totalCount));
  }
  isoUpdateColor(iso);
}

}  // namespace

int isoClass(Iso& iso, const float* x) {
  float best = FLT_MAX;
  int chosen = isoNearest(iso, x, best);
  // Without any class the pixel founds one, whatever the pass allows.
  if (iso.nc() == 0 || (iso.allowNew && best > iso.dis && iso.nc() < iso.ncMax)) {
    chosen = iso.nc();
    newClass(iso, x);
  }
  iso.classes.add(chosen, x, 1);
  return chosen;
}

namespace {

// The byte pixel x goes into its nearest class, or founds one; answers whether it founded one.
bool settleByte(Iso& iso, const uint8_t* x, float best, int& chosen) {
  const bool founds = iso.nc() == 0 || (iso.allowNew && best > iso.dis && iso.nc() < iso.ncMax);
  if (founds) {
    const std::vector<float> values(x, x + iso.nb());
    chosen = iso.nc();
    newClass(iso, values.data());
  }
  iso.classes.add(chosen, x, 1);
  return founds;
}

// The nearest classes of the pixels from one on, all against the same table.
void searchBytes(Iso& iso, const uint8_t* bytes, int from, int n, std::vector<int>& chosen,
                 std::vector<float>& best) {
  const float* table = freshDistances(iso);  // first: filling the table sets its stride
  const int nb = iso.nb(), nc = iso.nc(), stride = iso.distanceStride;
  for (int k = from; k < n; ++k) {
    chosen[k] =
        isoNearestInTable(table, stride, nb, bytes + static_cast<size_t>(k) * nb, nc, iso.disFast, best[k]);
  }
}

}  // namespace

int isoByteClass(Iso& iso, const uint8_t* x) {
  float best = FLT_MAX;
  int chosen = isoNearestBytes(iso, x, best);
  settleByte(iso, x, best, chosen);
  return chosen;
}

void isoByteRow(Iso& iso, const uint8_t* bytes, int n, uint8_t* classRow, int step) {
  std::vector<int> chosen(static_cast<size_t>(std::max(n, 1)));
  std::vector<float> best(chosen.size());
  const int nb = iso.nb();
  searchBytes(iso, bytes, 0, n, chosen, best);
  for (int k = 0; k < n; ++k) {
    const uint8_t* x = bytes + static_cast<size_t>(k) * nb;
    if (settleByte(iso, x, best[k], chosen[k])) searchBytes(iso, bytes, k + 1, n, chosen, best);
    classRow[static_cast<size_t>(k) * step] = static_cast<uint8_t>(chosen[k]);
  }
}

void isoImageClassify(Iso& iso, int step, bool allowNew, bool write) {
  iso.hitCount = iso.totalCount = iso.findCount = 0;
  ++iso.passNo;
  const std::time_t start = std::time(nullptr);
  if (iso.verbose) print("isoImageClassify...\n");
  iso.indexClass.fill(-1);
  iso.distancesStale = true;
  std::fill(iso.tupleClass.begin(), iso.tupleClass.end(), static_cast<int16_t>(-1));
  std::vector<uint8_t> classRow(static_cast<size_t>(std::max(iso.cols, 1)), 0);
  const int d = std::max(1, static_cast<int>((iso.rows / step) / 10 + 0.5));
  float progress = iso.progress;
  int done = 0;
  for (int row = 0; row < iso.rows; row += step) {
    isoLine(iso, row, step, allowNew, write, classRow);
    if (++done % d == 0) {
      if (iso.verbose) print("  %3ld percent done...\n", static_cast<long>(done / d) * 10);
      progress += 0.1f * passShare(iso);
      meterSet("gisoc", progress);
    }
  }
  iso.progress += passShare(iso);
  meterSet("gisoc", iso.progress);
  iso.minRatio = isoMinCV(iso);
  if (step == iso.skip) isoWriteFeature(iso);
  isoSpeed(iso);
  if (step == 1) isoUpdateColor(iso);
  report(iso, static_cast<long>(std::time(nullptr) - start), step);
}

void isoImage(Iso& iso, int step, bool allowNew) {
  if (iso.maxPasses <= 0) return;
  iso.passCount = 0;
  if (iso.verbose) print("Iteration # %d updateFlag %d\n", 0, 0);
  for (;;) {
    isoImageClassify(iso, step, allowNew, false);
    ++iso.passCount;
    if (!(iso.rms > iso.cvLimit) || iso.passCount >= iso.maxPasses || !allowNew) break;
    if (iso.verbose) print("Iteration # %d updateFlag %d\n", iso.passCount, 0);
  }
}

void isoTable(Iso& iso) {
  iso.passCount = 0;
  if (iso.maxPasses <= 0) return;
  do {
    if (iso.verbose) print("Iteration # %d\n", iso.passCount);
    tablePass(iso);
    ++iso.passCount;
  } while (iso.rms > iso.cvLimit && iso.passCount < iso.maxPasses);
}

namespace {

// The classes that received pixels move down in order, their counts becoming the previous
// ones; the final pass keeps its empty classes (they show black). remap tells where each went.
void dropEmptyClasses(Iso& iso) {
  IsoClasses& c = iso.classes;
  std::vector<bool> kept(static_cast<size_t>(c.size()));
  for (int i = 0; i < c.size(); ++i) kept[i] = c.count[i] != 0 || iso.keepEmpty;
  iso.remap = c.keepOnly(kept);
  for (int i = 0; i < c.size(); ++i) {
    c.prevCount[i] = c.count[i];
    c.count[i] = 0;
  }
  iso.distancesStale = true;
}

}  // namespace

float isoMinCV(Iso& iso) {
  IsoClasses& c = iso.classes;
  const int nb = c.nb, nc = c.size();
  iso.totalCount = 0;
  for (int i = 0; i < nc; ++i) iso.totalCount += c.count[i];
  iso.rms = 0;
  iso.weightedRatio = 0;
  float least = FLT_MAX;
  const auto total = static_cast<float>(iso.totalCount);
  for (int i = 0; i < nc; ++i) {
    const int64_t larger = std::max(c.prevCount[i], c.count[i]);
    const float ratio =
        larger == 0 ? 0.0f : static_cast<float>(std::min(c.prevCount[i], c.count[i])) / larger;
    least = std::min(least, ratio);
    if (c.count[i] == 0) continue;
    float squares = 0;
    for (int j = 0; j < nb; ++j) {
      const size_t at = static_cast<size_t>(i) * nb + j;
      const float mean = static_cast<float>(c.sum[at]) / static_cast<float>(c.count[i]);
      c.shift[at] = mean - c.mean[at];
      c.mean[at] = mean;
      c.sum[at] = 0;
      squares += c.shift[at] * c.shift[at];
    }
    c.rms[i] = std::sqrt(squares / static_cast<float>(nb));
    iso.rms += static_cast<float>(c.count[i]) * c.rms[i] / total;
    iso.weightedRatio += static_cast<float>(c.count[i]) * ratio / total;
  }
  dropEmptyClasses(iso);
  if (iso.tableMode) {
    const auto cleared =
        std::count_if(iso.tupleClass.begin(), iso.tupleClass.end(), [](int16_t v) { return v >= 0; });
    std::fill(iso.tupleClass.begin(), iso.tupleClass.end(), static_cast<int16_t>(-1));
    if (iso.verbose && iso.table.count > 0) {
      print("Unstable ratio: %8.3f\n", static_cast<double>(cleared) / iso.table.count);
    }
  }
  return least;
}

void isoSpeed(Iso& iso) {
  if (iso.verbose) print("isoSpeed...\n");
  if (!(iso.minRatio > 0.5f)) return;
  IsoClasses& c = iso.classes;
  for (size_t t = 0; t < c.mean.size(); ++t) c.mean[t] += 0.5f * c.shift[t];
  iso.distancesStale = true;
}

void isoIndiceMerge(Iso& iso) {
  const bool allowNew = iso.allowNew;
  iso.allowNew = true;
  RAMImage* input = iso.input.get();
  Hist* hists = ramImageHist(input, 0, 1, 1);
  const ImageHead& head = input->imageHead;
  const int entries = head.paletteSize;
  std::vector<int> map(256, 0);
  float x[3];
  for (int pass = 1; pass <= kMergePassLimit; ++pass) {
    for (int p = 0; p < entries; ++p) {
      for (int j = 0; j < 3; ++j) x[j] = head.palette[p][j];
      const int c = isoClass(iso, x);
      map[p] = c;
      const int64_t h =
          hists != nullptr && hists[0].bins != nullptr && p < hists[0].binCount ? hists[0].bins[p] : 0;
      if (h > 1) iso.classes.add(c, x, h - 1);
    }
    isoMinCV(iso);
    for (int p = 0; p < entries; ++p) map[p] = std::max(iso.remap[map[p]], 0);
    if (iso.verbose) {
      print("itr: %3d nc: %d rms: %7.4f total: %d\n", pass, iso.nc(), static_cast<double>(iso.rms),
            static_cast<int>(iso.totalCount));
    }
    if (!(iso.rms > iso.cvLimit)) break;
  }
  iso.allowNew = allowNew;
  std::vector<uint8_t> row(static_cast<size_t>(std::max(iso.cols, 1)));
  for (int r = 0; r < std::min(iso.rows, iso.outRows); ++r) {
    getByteBILData(input, iso.inRow + r, iso.inCol, iso.cols, 0, row.data());
    for (uint8_t& v : row) v = static_cast<uint8_t>(v < entries ? map[v] : 0);
    if (iso.outCols > 0)
      putByteBILData(iso.output.get(), iso.outRow + r, iso.outCol, iso.outCols, iso.outBand, row.data());
  }
  isoUpdateColor(iso);
}

int isoPixelClass0(Iso& iso, const float* x) {
  const int chosen = isoClass(iso, x);
  iso.classes.add(chosen, x, 1);
  return chosen;
}

namespace {

// The scaled squared distance of the means of classes i and j, in single precision.
float classDistance(const Iso& iso, int i, int j) {
  const IsoClasses& c = iso.classes;
  float s = 0;
  for (int k = 0; k < c.nb; ++k) {
    const float t = (c.mean[static_cast<size_t>(i) * c.nb + k] - c.mean[static_cast<size_t>(j) * c.nb + k]) /
                    iso.scale[k];
    s += t * t;
  }
  return s;
}

// Class j goes into class i, each weighing its previous count.
void mergeClass(IsoClasses& c, int i, int j) {
  const auto wi = static_cast<double>(c.prevCount[i]), wj = static_cast<double>(c.prevCount[j]);
  for (int k = 0; k < c.nb; ++k) {
    float& m = c.meanOf(i)[k];
    m = static_cast<float>((wi * m + wj * c.meanOf(j)[k]) / (wi + wj));
    c.sumOf(i)[k] += c.sumOf(j)[k];
  }
  c.prevCount[i] += c.prevCount[j];
  c.count[i] += c.count[j];
  c.prevCount[j] = 0;
  c.count[j] = 0;
}

}  // namespace

void isoCombine(Iso& iso) {
  IsoClasses& c = iso.classes;
  const int nc = c.size();
  const float within = std::max(iso.dis / 2, iso.disFast);
  for (;;) {
    int live = 0, bi = -1, bj = -1;
    float least = FLT_MAX;
    for (int i = 0; i < nc; ++i) {
      if (c.prevCount[i] == 0) continue;
      ++live;
      for (int j = i + 1; j < nc; ++j) {
        if (c.prevCount[j] == 0) continue;
        const float d = classDistance(iso, i, j);
        if (d < least) {
          least = d;
          bi = i;
          bj = j;
        }
      }
    }
    if (bi < 0 || (!(least <= within) && live <= iso.ncMax)) break;
    if (iso.verbose) {
      print("minDist: %7.3f inDIS: %7.4f n: %3d i: %3d j: %3d\n", static_cast<double>(least),
            static_cast<double>(within), live, bi, bj);
    }
    mergeClass(c, bi, bj);
  }
  std::vector<bool> kept(static_cast<size_t>(nc));
  for (int i = 0; i < nc; ++i) kept[i] = c.prevCount[i] != 0;
  c.keepOnly(kept);
  if (iso.verbose) print("nc: %d new nc: %d\n", nc, c.size());
  iso.distancesStale = true;
}

}  // namespace vorn
