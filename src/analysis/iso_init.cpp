// The first classes of a clustering run: distance scales and DIS, then the classes of a file,
// FIRST, EQ (equal pixel counts along the table), POP (frequent tuples) or SB (spectral
// binning, merged by weighted classification).
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "analysis/iso.h"
#include "apps/palette.h"
#include "core/console.h"
#include "core/utility.h"
#include "vorn/core.h"

namespace vorn {

namespace {

// Prepares a clustering run: scales per band, the distance DIS, and a first set of classes from
// the chosen method. isoInit sets scales and distances first, because several methods already
// classify pixels or bin means. The binning path runs from binBands through a sampler, which sums
// pixels per composite bin, to mergeSampledBins and mergeBins, which classify the bin means by
// weight until the run's rms is small enough. The methods work on the shared Iso record and leave
// their result in its classes. For a palette input only scales and distances are set.
constexpr int kMergePassLimit = 100000;

// How many band positions are binned, and how many composite bins they may make.
struct BinLimits {
  int bands;
  int bins;
};
// The limits fix how fine the bins are through largestBase: 7 bands get 9 positions each (9^7 =
// 4782969), while 3 bands get 203.
constexpr BinLimits kBinning = {7, 1 << 23};
// Kept smaller because sampleBinsByIndex allocates a class for every composite bin, occupied or
// not.
constexpr BinLimits kOlderBinning = {4, 524288};

void setScales(Iso& iso) {
  RAMImage* input = iso.input.get();
  Hist* hists = ramImageHist(input, 0, 1, 1);
  const int nb = iso.nb();
  iso.scale.assign(nb, 1.0f);
  double total = 0;
  for (int j = 0; j < nb; ++j) {
    double std = 0;
    if (iso.paletteInput) {
      ramImageStats(input, j, &std, nullptr, nullptr, nullptr);
    } else if (hists != nullptr) {
      std = getHistStd(&hists[iso.bands[j]]);
    }
    if (iso.verbose) print("std[%d]: %.3f\n", j, std);
    total += std;
    // A band without spread, without a histogram or with a NaN deviation (the one value unequal to
    // itself) gets a huge scale in place of an unusable 0 or NaN.
    iso.scale[j] = std == 0 || !(std == std) ? FLT_MAX : static_cast<float>(std);
  }
  if (iso.verbose) print("Total Std: %.3f\n", total);
}

void firstClass(Iso& iso) {
  const int nb = iso.nb();
  iso.classes.resize(1);
  // The single class starts from the window's top left pixel but is credited with the whole
  // window's pixel count.
  iso.classes.prevCount[0] = static_cast<int64_t>(iso.rows) * iso.cols;
  readFloatBIPData(iso.input.get(), iso.inRow, iso.inCol, 1, 1, nb, iso.bands.data(), iso.classes.meanOf(0));
  // Eight passes that may found classes, coarse rows first: with skip 2, five passes take every
  // 4th row and three take every 3rd.
  for (int k = 0; k < 5; ++k) isoImageClassify(iso, iso.skip + 2, true, false);
  for (int k = 0; k < 3; ++k) isoImageClassify(iso, iso.skip + 1, true, false);
}

void equalClasses(Iso& iso) {
  const PTable& t = iso.table;
  if (t.count == 0) return;
  int64_t n = 0;
  for (int s = 0; s < t.count; ++s) n += t.counts[s];
  IsoClasses& c = iso.classes;
  c.resize(iso.ncMax);
  int64_t running = 0;
  int k = 0;
  for (int s = 0; s < t.count; ++s) {
    running += t.counts[s];
    const int b =
        static_cast<int>(static_cast<double>(running) * (iso.ncMax - 1) / static_cast<double>(n) + 0.5);
    // The class index follows the share of pixels passed so far but moves at most one place a
    // tuple, so a heavy tuple skips no class. With ncMax 5 and counts 10, 80, 10, b is 0, 4, 4 and
    // k is 0, 1, 2; classes 3 and 4 stay empty.
    k = b - k < 2 ? b : k + 1;
    if (k >= c.size()) {
      printError("NULL iso...\n");
      break;
    }
    c.add(k, t.tuple(s).data(), t.counts[s]);
  }
  // A class without tuples gets no usable mean (0/0): it is never nearest and the first mean
  // update removes it.
  for (int i = 0; i < c.size(); ++i) {
    for (int j = 0; j < c.nb; ++j) {
      c.meanOf(i)[j] = static_cast<float>(c.sumOf(i)[j] / static_cast<double>(c.count[i]));
      // Sums and counts served only to form the mean and are cleared so that the first pass starts
      // from zero.
      c.sumOf(i)[j] = 0;
    }
    c.count[i] = 0;
  }
}

int leastPopular(const IsoClasses& c) {
  int at = 0;
  for (int i = 0; i < c.size(); ++i) {
    // With <= the last of equally small classes is chosen. An empty set would answer 0, so the
    // caller asks only when there are classes.
    if (c.prevCount[i] <= c.prevCount[at]) at = i;
  }
  return at;
}

// Keeps the most frequent tuples by replacement: the first ncMax fill the classes, then each more
// frequent tuple displaces the least one. With ncMax 2 and counts 5, 3, 9, 4, the 9 replaces the
// 3, and the 4 is passed over because 5 is now the least. A shorter table gives fewer classes.
void popularClasses(Iso& iso) {
  const PTable& t = iso.table;
  IsoClasses& c = iso.classes;
  iso.allowNew = true;
  iso.updateCache = false;
  const int first = std::min(iso.ncMax, t.count);
  c.resize(first);
  auto take = [&](int i, int s) {
    for (int j = 0; j < c.nb; ++j) c.meanOf(i)[j] = t.tuple(s)[j];
    c.prevCount[i] = t.counts[s];
  };
  for (int s = 0; s < first; ++s) take(s, s);
  if (first > 0) {
    int candidate = leastPopular(c);
    // Held at 1 so that a table of fewer than 10 tuples does not lead to a remainder by 0.
    const int tenth = std::max(1, t.count / 10);
    for (int s = first; s < t.count; ++s) {
      if (t.counts[s] > c.prevCount[candidate]) {
        take(candidate, s);
        candidate = leastPopular(c);
      }
      if (iso.verbose && (s + 1) % tenth == 0)
        print(" %3ld done...\n", static_cast<long>((s + 1) / tenth) * 10);
    }
  }
  iso.updateCache = true;
}

// The largest p ≥ 1 with p^m ≤ limit, tested in integers.
int largestBase(int limit, int m) {
  int p = 1;
  for (;;) {
    int64_t power = 1;
    // Tries p + 1 and stops multiplying once past the limit, which keeps the power within 64 bits.
    // For 524288 and m 4, 26^4 = 456976 fits and 27^4 = 531441 does not, so the answer is 26. m
    // must be at least 1, or the power would stay 1 and the search would not end.
    for (int i = 0; i < m && power <= limit; ++i) power *= p + 1;
    if (power > limit) return p;
    ++p;
  }
}

// Clusters the bin means as if each were prevCount identical pixels. It needs at least one bin,
// whose mean seeds the only starting class, so the order of the bins can affect the result.
// allowNew is forced on for the merge and restored at the end.
void mergeBins(Iso& iso, IsoClasses& bins) {
  const bool allowNew = iso.allowNew;
  iso.allowNew = true;
  iso.classes = IsoClasses();
  iso.classes.nb = iso.nb();
  iso.classes.resize(1);
  std::copy_n(bins.meanOf(0), iso.nb(), iso.classes.meanOf(0));
  // The merge's part of the progress meter: with maxPasses 10 it is 8 / 19, about 0.42.
  const float share = 8.0f / static_cast<float>(iso.maxPasses + 9);
  for (int pass = 1; pass <= kMergePassLimit; ++pass) {
    for (int b = 0; b < bins.size(); ++b) {
      const float* x = bins.meanOf(b);
      const int c = isoClass(iso, x);
      // isoClass has already added x once, so the remaining weight is one less. x points into
      // bins, so it stays valid even if iso.classes grows.
      if (bins.prevCount[b] > 1) iso.classes.add(c, x, bins.prevCount[b] - 1);
    }
    isoMinCV(iso);
    if (iso.verbose) {
      print("itr: %3d nc: %d rms: %7.4f total: %d\n", pass, iso.nc(), static_cast<double>(iso.rms),
            static_cast<int>(iso.totalCount));
    }
    // Progress is judged by how near rms has come to the limit: rms 0.2 against 0.05 counts as a
    // quarter of the share.
    const float done = iso.rms > 0 ? std::min(1.0f, iso.cvLimit / iso.rms) : 1.0f;
    iso.progress = done * share;
    meterSet("gisoc", iso.progress);
    // Written as a negation so that a NaN rms also ends the loop.
    if (!(iso.rms > iso.cvLimit)) break;
  }
  iso.progress = share;
  iso.allowNew = allowNew;
}

// How one band's values map to bin positions: (v - low) / range * bins, rounded and clamped, then
// multiplied by stride as its part of the composite key.
struct Binning {
  int bins = 0;
  double low = 0, range = 1;
  int64_t stride = 0;
  std::vector<int> lookup;  // byte input: the bin of each of the 256 values
};

struct Bins {
  std::vector<Binning> band;  // per binned band position
  int64_t count = 1;          // composite bins
};

// The bins of each binned band position: an equal count per band, strides of the composite
// bin index, and the band's window of values spread over them.
Bins binBands(const Iso& iso, BinLimits limits) {
  const int m = std::min(iso.nb(), limits.bands);
  const int p = largestBase(limits.bins, m);
  Bins b;
  std::vector<Binning>& bin = b.band;
  bin.resize(m);
  // Positions run from 0 to bins, so p positions make p - 1 bins.
  for (int i = 0; i < m; ++i) bin[i].bins = p - 1;
  for (int i = m - 1; i >= 0; --i) {
    // The last band varies fastest, like digits in base p. With 4 bands and p 26 the strides are
    // 17576, 676, 26 and 1, and count ends at 456976.
    bin[i].stride = bin[i].bins != 0 ? b.count : 0;
    b.count *= bin[i].bins + 1;
  }
  if (iso.verbose) print("max id: %d\n", static_cast<int>(b.count));
  const bool narrow = iso.input.head().bits <= 8;
  for (int i = 0; i < m; ++i) {
    // sortVars holds positions within iso.bands, not band numbers; forEachSample uses the same
    // positions to index a pixel. It must have at least m entries.
    const int band = iso.bands[iso.sortVars[i]];
    const SpreadWindow w = spreadWindow(iso.input.get(), band);
    bin[i].low = w.low;
    // A window of zero width would divide by zero below; a range of 1 avoids that.
    bin[i].range = w.high - w.low == 0 ? 1.0 : w.high - w.low;
    if (iso.verbose) {
      print("bin: %d band: %d low: %8.3f high: %8.3f min: %8.3f max: %8.3f\n", bin[i].bins, band, w.low,
            w.high, w.min, w.max);
    }
    if (narrow) {
      bin[i].lookup.resize(256);
      for (int v = 0; v < 256; ++v) {
        // With low 10, range 200 and 8 bins, value 110 gives 4, value 0 gives -0.4 and so 0, and
        // value 250 gives 10, which the next line cuts to 7.
        const int index = std::max(0, roundHalfAway((v - w.low) / bin[i].range * bin[i].bins));
        bin[i].lookup[v] = std::min(index, std::max(bin[i].bins - 1, 0));
      }
    }
  }
  return b;
}

// Calls each(key, x) for every skip-th pixel of every skip-th row, with its composite bin.
template <class Each>
void forEachSample(Iso& iso, const std::vector<Binning>& bin, Each&& each) {
  const int nb = iso.nb(), m = static_cast<int>(bin.size());
  const bool narrow = iso.input.head().bits <= 8;
  std::vector<float> pixels(static_cast<size_t>(std::max(iso.cols, 1)) * nb);
  // Samples in a row, the first column included: 10 columns with skip 3 give 9 / 3 + 1 = 4. The
  // test for 0 columns is needed because the formula would give 1 for them.
  const int n = iso.cols > 0 ? (iso.cols - 1) / iso.skip + 1 : 0;
  for (int row = 0; row < iso.rows; row += iso.skip) {
    readFloatBIPData(iso.input.get(), iso.inRow + row, iso.inCol, iso.cols, iso.skip, nb, iso.bands.data(),
                     pixels.data());
    for (int k = 0; k < n; ++k) {
      const float* x = pixels.data() + static_cast<size_t>(k) * nb;
      int64_t key = 0;
      for (int i = 0; i < m; ++i) {
        const float v = x[iso.sortVars[i]];
        // Both forms stay within 0 … bins, the span a stride allows for, so different combinations
        // of positions cannot share a key.
        const int index =
            narrow ? bin[i].lookup[std::clamp(static_cast<int>(v), 0, 255)]
                   : std::min(std::max(0, roundHalfAway((v - bin[i].low) / bin[i].range * bin[i].bins)),
                              bin[i].bins);
        key += index * bin[i].stride;
      }
      each(key, x);
    }
  }
}

// Every sampled pixel into the class of its composite bin, a class per occupied bin in the order
// first met.
IsoClasses sampleBins(Iso& iso, const Bins& b) {
  IsoClasses bins;
  bins.nb = iso.nb();
  std::unordered_map<int64_t, int> classOf;
  forEachSample(iso, b.band, [&](int64_t key, const float* x) {
    // The value offered is the index the next new class will have; try_emplace stores it only for
    // an unseen key, and the resize below then creates that class. Memory grows with the occupied
    // bins, not with the composite count.
    auto [at, fresh] = classOf.try_emplace(key, bins.size());
    if (fresh) bins.resize(bins.size() + 1);
    bins.add(at->second, x, 1);
  });
  return bins;
}

// Every sampled pixel into class key: one class per composite bin, those without pixels dropped
// afterwards, so that the classes follow the bins' index.
IsoClasses sampleBinsByIndex(Iso& iso, const Bins& b) {
  IsoClasses bins;
  bins.nb = iso.nb();
  // The key itself is the class index, so all composite bins must exist before the first sample.
  bins.resize(static_cast<int>(b.count));
  forEachSample(iso, b.band, [&](int64_t key, const float* x) { bins.add(static_cast<int>(key), x, 1); });
  std::vector<bool> occupied(static_cast<size_t>(bins.size()));
  for (int i = 0; i < bins.size(); ++i) occupied[i] = bins.count[i] != 0;
  // Must come before the means are formed, as an empty bin would divide 0 by 0. Order is kept, so
  // the remaining classes still ascend by key.
  bins.keepOnly(occupied);
  return bins;
}

// The bins' means and pixel counts, then the merge into the first classes.
void mergeSampledBins(Iso& iso, IsoClasses& bins) {
  const int nb = iso.nb();
  if (iso.verbose) print("init nc: %d\n", bins.size());
  int64_t total = 0;
  for (int b = 0; b < bins.size(); ++b) {
    for (int j = 0; j < nb; ++j) {
      bins.meanOf(b)[j] = static_cast<float>(bins.sumOf(b)[j] / static_cast<double>(bins.count[b]));
      bins.sumOf(b)[j] = 0;
    }
    // The pixel count moves to prevCount, where mergeBins reads it as the bin's weight.
    bins.prevCount[b] = bins.count[b];
    total += bins.count[b];
    bins.count[b] = 0;
  }
  if (iso.verbose) print("class: %d total Samples: %d\n", bins.size(), static_cast<int>(total));
  // A window without samples leaves iso.classes as it was, since mergeBins needs a first bin.
  if (bins.size() == 0) return;
  mergeBins(iso, bins);
}

void spectralBinning(Iso& iso) {
  print("isoSpecBinning...\n");
  IsoClasses bins = sampleBins(iso, binBands(iso, kBinning));
  mergeSampledBins(iso, bins);
}

}  // namespace

void isoInit(Iso& iso) {
  setScales(iso);
  // A DIS of 0 or less, such as the record's default of -1, asks for one derived from the band and
  // class counts: 3 bands and 128 classes give sqrt(3 / 128), about 0.153.
  if (iso.dis <= 0) {
    const int n = iso.paletteInput ? 3 : iso.nb();
    iso.dis = std::sqrt(static_cast<float>(n) / static_cast<float>(iso.ncMax));
  }
  if (iso.verbose) {
    print("ncMax %d nc %d DIS %7.3f bands: %d\n", iso.ncMax, iso.nc(), static_cast<double>(iso.dis),
          iso.nb());
  }
  iso.disFast = iso.dis / 5;
  iso.minRatio = 0;
  // -1 marks a table tuple that has no class yet.
  std::fill(iso.tupleClass.begin(), iso.tupleClass.end(), static_cast<int16_t>(-1));
  if (iso.paletteInput) return;
  switch (iso.initMethod) {
    // Nothing is built here: this method goes on with the classes already in the record.
    case kInitFeatures:
      print("Initiate classes with features.\n");
      break;
    case kInitFirst:
      print("Initial classes with the first pixel.\n");
      firstClass(iso);
      break;
    case kInitEqual:
      print("Initiate classes with equal number of pixels.\n");
      equalClasses(iso);
      break;
    case kInitPopular:
      print("Initiate classes with popular pixels.\n");
      popularClasses(iso);
      break;
    case kInitBinning:
      print("Initial classes with spectral binning.\n");
      spectralBinning(iso);
      break;
    default:
      appFail(format("Error in isoInit: %d\n", iso.initMethod));
  }
  if (iso.verbose && (iso.initMethod == kInitEqual || iso.initMethod == kInitPopular)) {
    FeaturePtr f = isoFeature(iso);
    isoPrint(*f, 0);
  }
}

// Differs from spectralBinning in its limits and in the order of the bins, by key instead of by
// first sample. It sets no scales or DIS itself, and with samples present it replaces the classes
// in the record.
void isoSpecBinning_bak(Iso& iso) {
  print("isoSpecBinning...\n");
  IsoClasses bins = sampleBinsByIndex(iso, binBands(iso, kOlderBinning));
  mergeSampledBins(iso, bins);
}

}  // namespace vorn
