/*
 * Fills a GimgStats from histograms in one of two ways. Without a palette, or with a negative
 * index, a band's own figures are copied; otherwise the bins of an index band weight one colour
 * component of the palette. The entry points differ in where histograms, palette and band come
 * from, and all clear the bins first. They return 0 when there is no histogram and 1 otherwise.
 */
#include "display/configure/stats.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/utility.h"

namespace vorn {
namespace {

void bandStats(Hist* h, GimgStats* s) {
  s->mean = getHistMean(h);
  s->std = getHistStd(h);
  s->min = h->min;
  s->max = h->max;
  s->count = h->count;
  s->binCount = h->binCount;
  const int n = std::clamp(h->binCount, 0, 256);
  if (h->bins != nullptr) {
    // Counts above the int range are held at INT32_MAX.
    for (int i = 0; i < n; ++i) s->bins[i] = static_cast<int>(std::min<long long>(h->bins[i], INT32_MAX));
  }
}

// Statistics of one palette component over entries 0..n-1, weighted by the index band's bins.
void componentStats(const Hist* h, const unsigned char (*palette)[3], int component, int n,
                    const unsigned char* map, GimgStats* s) {
  double sum = 0, squares = 0;
  double low = 255, high = 0;
  // Only entries that have a bin take part.
  n = std::min({n, std::clamp(h->binCount, 0, 256), 256});
  for (int i = 0; i < n; ++i) {
    // The optional map redirects an entry to another palette row, while the weight still comes
    // from the original entry's bin.
    const int entry = map != nullptr ? map[i] : i;
    const int v = palette[entry][component];
    const int64_t count = h->bins != nullptr ? static_cast<int64_t>(h->bins[i]) : 0;
    // Entries with the same component value add up: counts of 10 and 5 for two entries of red 200
    // make bins[200] 15.
    s->bins[v] = saturateCast<int>(static_cast<double>(s->bins[v]) + static_cast<double>(count));
    sum += static_cast<double>(int64_t{v} * count);
    squares += static_cast<double>(int64_t{v} * v * count);
    // The limits cover each entry visited, even one whose count is 0.
    low = std::min(low, double(v));
    high = std::max(high, double(v));
  }
  s->min = n > 0 ? low : 0;
  s->max = n > 0 ? high : 0;
  s->count = h->count;
  s->binCount = 256;  // the component values span 0..255 whatever the index band's bins
  s->mean = h->count > 0 ? sum / h->count : 0;
  // The mean of the squares less the square of the mean: values 100 and 200 with counts 3 and 1
  // give 17500 - 15625 = 1875. Rounding can push it below zero, hence the test before the root.
  const double variance = h->count > 0 ? squares / h->count - s->mean * s->mean : 0;
  s->std = squares > 0 && variance > 0 ? std::sqrt(variance) : 0;
}

// Folds a number into 0 to count - 1, negative ones too: -1 with a count of 3 gives 2. A count of
// zero or less gives 0.
int positiveModulo(int value, int count) {
  if (count <= 0) return 0;
  const int r = value % count;
  return r < 0 ? r + count : r;
}

}  // namespace
}  // namespace vorn

using namespace vorn;

extern "C" {

int GimgCalcStats(GimgMaster* m, Hist* hists, int index, GimgStats* s) {
  if (hists == nullptr) return 0;
  std::memset(s->bins, 0, sizeof s->bins);
  const int indexBand = m->layerBand >= 1 ? m->layerBand - 1 : 0;
  Hist* h = &hists[indexBand];
  if (m->head.paletteSize <= 0 || h->binCount <= 0 || index < 0) {
    // The layer in use decides the band; index matters only when no layer is chosen.
    bandStats(&hists[m->layerBand >= 1 ? m->layerBand - 1 : std::max(index, 0)], s);
    return 1;
  }
  componentStats(h, m->head.palette, positiveModulo(index, 3), h->binCount, nullptr, s);
  return 1;
}

// Takes the palette from the image itself and weights it with the first band, independent of a
// master.
int GimgCalcStats0(RAMImage* image, int index, GimgStats* s) {
  Hist* hists = ramImageHist(image, 0, 4, 4);
  if (hists == nullptr) return 0;
  std::memset(s->bins, 0, sizeof s->bins);
  const ImageHead& head = image->imageHead;
  if (head.paletteSize <= 0 || index < 0) {
    bandStats(&hists[positiveModulo(std::max(index, 0), head.bands)], s);
    return 1;
  }
  componentStats(&hists[0], head.palette, positiveModulo(index, 3), head.paletteSize, nullptr, s);
  return 1;
}

// Applies the master's layer and palette to the given image, so the band is folded into that
// image's bands.
int GimgCalcStats1(GimgMaster* m, RAMImage* image, int index, GimgStats* s) {
  Hist* hists = ramImageHist(image, 0, 4, 4);
  if (hists == nullptr) return 0;
  std::memset(s->bins, 0, sizeof s->bins);
  const int bands = image->imageHead.bands;
  const int indexBand = positiveModulo(m->layerBand >= 1 ? m->layerBand - 1 : 0, bands);
  Hist* h = &hists[indexBand];
  if (m->head.paletteSize <= 0 || h->binCount <= 0 || index < 0) {
    bandStats(&hists[positiveModulo(m->layerBand >= 1 ? m->layerBand - 1 : std::max(index, 0), bands)], s);
    return 1;
  }
  componentStats(h, m->head.palette, positiveModulo(index, 3), h->binCount, nullptr, s);
  return 1;
}

int getGimgIndiceStats(GimgMaster* m, RAMImage* image, int band, int component, const unsigned char* entryMap,
                       GimgStats* s) {
  Hist* hists = ramImageHist(image, 0, 4, 4);
  if (hists == nullptr) return 0;
  std::memset(s->bins, 0, sizeof s->bins);
  componentStats(&hists[positiveModulo(band, image->imageHead.bands)], m->head.palette,
                 positiveModulo(component, 3), m->head.paletteSize, entryMap, s);
  return 1;
}

int getGimgStats(void*, RAMImage* image, int band, GimgStats* s) {
  Hist* hists = ramImageHist(image, 0, 4, 4);
  if (hists == nullptr) return 0;
  std::memset(s->bins, 0, sizeof s->bins);
  bandStats(&hists[positiveModulo(std::max(band, 0), image->imageHead.bands)], s);
  return 1;
}

// Chains a palette component with a table: if entry 7 has red 120, destination[7] becomes
// source[120]. Source and destination must be different arrays, since early writes would otherwise
// be read back.
const unsigned char* getRGBIndex(int n, const unsigned char (*palette)[3], int component,
                                 unsigned char* destination, const unsigned char* source) {
  // Without a palette the source itself is returned and destination stays untouched, so callers
  // must use the returned pointer.
  if (n == 0) return source;
  component = positiveModulo(component, 3);
  n = std::min(n, 256);
  for (int i = 0; i < n; ++i) destination[i] = source[palette[i][component]];
  return destination;
}

}  // extern "C"
