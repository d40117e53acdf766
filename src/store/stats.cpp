// The statistics an image keeps per band, and statistics over a mask image.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/console.h"
#include "store/accumulate.h"
#include "store/cache.h"
#include "store/store.h"
#include "vorn/formats.h"
#include "vorn/region.h"

using namespace vorn;

namespace {

bool allValid(const RAMImage* image) {
  for (int band = 0; band < image->imageHead.bands; ++band) {
    if (!image->hists[band].valid) return false;
  }
  return true;
}

const unsigned char* bandLine(RAMImage* image, int band, int line) {
  return image->hists[band].valid ? nullptr : image->getLine(image, line, band, 1);
}

constexpr int kMaxCounters = 16;           // byte counters kept at once (at most 267 KiB each)
constexpr int64_t kCountedBand = 1 << 16;  // smaller bands are added line by line
constexpr int64_t kPairedBand = 1 << 20;   // larger bands count pairs of adjacent samples

// Accumulates the invalid records in file order: band by band for band-sequential files.
// Byte images count into a counter per band, added to the record when the band is done; with
// more bands than counters in line order, each line is added on its own.
void accumulateImage(RAMImage* image, int pixelStep, int lineStep) {
  const ImageHead& desc = image->imageHead;
  for (int band = 0; band < desc.bands; ++band) {
    if (!image->hists[band].valid) initHist(&image->hists[band]);  // never on top of old sums
  }
  const bool bandOrder = formatOf(image).layout == Layout::bandSequential;
  const int64_t perBand = (static_cast<int64_t>(desc.rows) / lineStep + 1) * (desc.columns / pixelStep + 1);
  const bool count =
      desc.pixelType == PIXEL_BYTE && perBand >= kCountedBand && (bandOrder || desc.bands <= kMaxCounters);
  std::vector<ByteCounter> counters(count ? (bandOrder ? 1 : desc.bands) : 0,
                                    ByteCounter(pixelStep == 1 && perBand >= kPairedBand));
  auto add = [&](int band, int line) {
    const unsigned char* samples = bandLine(image, band, line);
    if (samples == nullptr) return;
    if (count) {
      counters[bandOrder ? 0 : band].add(samples, desc.columns, pixelStep);
    } else {
      accumulate(&image->hists[band], desc.pixelType, desc.swap, desc.columns, pixelStep, samples);
    }
  };
  if (bandOrder) {
    for (int band = 0; band < desc.bands; ++band) {
      for (int line = 0; line < desc.rows; line += lineStep) add(band, line);
      if (count) counters[0].addTo(&image->hists[band]);
    }
    return;
  }
  for (int line = 0; line < desc.rows; line += lineStep) {
    for (int band = 0; band < desc.bands; ++band) add(band, line);
  }
  for (int band = 0; band < static_cast<int>(counters.size()); ++band)
    counters[band].addTo(&image->hists[band]);
}

// Weighted statistics of one palette component over the index histogram of band 0.
void paletteStats(const RAMImage* image, int component, double* std, double* mean, double* min, double* max) {
  const Hist& hist = image->hists[0];
  const ImageHead& desc = image->imageHead;
  double sum = 0;
  double squares = 0;
  double low = 255;
  double high = 0;
  for (int i = 0; i < hist.binCount && i < 256; ++i) {
    const double g = desc.palette[i][component];
    sum += hist.bins[i] * g;
    squares += hist.bins[i] * g * g;
    low = std::min(low, g);
    high = std::max(high, g);
  }
  const double m = hist.count > 0 ? sum / hist.count : 0;
  const double variance = hist.count > 0 ? squares / hist.count - m * m : 0;
  if (mean != nullptr) *mean = m;
  if (std != nullptr) *std = variance > 0 ? std::sqrt(variance) : 0;
  if (min != nullptr) *min = low;
  if (max != nullptr) *max = high;
}

// Fresh records for every band of an image; null, with the message printed, when they cannot be
// had.
Hist* newImageHists(const ImageHead& desc) {
  Hist* hists = createHist(desc.bands, indexLevels(desc.pixelType));
  if (hists == nullptr) printError("Error in createHist.\n");
  return hists;
}

// Marks the records of a finished count valid and, when asked, makes them the image's own.
Hist* finishHists(RAMImage* image, Hist* hists, int keep) {
  const int bands = image->imageHead.bands;
  for (int band = 0; band < bands; ++band) hists[band].valid = 1;
  if (keep) {
    deleteHist(image->hists, bands);
    image->hists = hists;
  }
  return hists;
}

}  // namespace

extern "C" {

VORN_EXPORT Hist* ramImageHist(RAMImage* image, int mode, int pixelStep, int lineStep) {
  const ImageHead& desc = image->imageHead;
  if (mode == 0 && image->hists != nullptr && allValid(image)) return image->hists;
  if (mode == 2 && image->hists != nullptr) {
    deleteHist(image->hists, desc.bands);
    image->hists = nullptr;
  }
  if (image->hists == nullptr) image->hists = createHist(desc.bands, indexLevels(desc.pixelType));
  if (image->hists == nullptr) return nullptr;
  // Statistics that cannot be computed (a refused allocation) leave the records invalid, to be
  // computed again next time.
  const bool computed = cBoundary(false, [&] {
    if (!imgHist(image->fd, &image->imageHead, image->hists)) {
      accumulateImage(image, pixelStep < 1 ? 1 : pixelStep, lineStep < 1 ? 1 : lineStep);
    }
    return true;
  });
  if (!computed) return nullptr;
  for (int band = 0; band < desc.bands; ++band) image->hists[band].valid = 1;
  return image->hists;
}

VORN_EXPORT int ramImageStats(RAMImage* image, int band, double* std, double* mean, double* min,
                              double* max) {
  if (ramImageHist(image, 0, 1, 1) == nullptr) return 0;
  const ImageHead& desc = image->imageHead;
  if (desc.paletteSize < 1 || image->hists[0].binCount == 0 || band < 0) {
    Hist* hist = &image->hists[(band < 0 ? 0 : band) % desc.bands];
    completeHist(hist);
    if (std != nullptr) *std = hist->std;
    if (mean != nullptr) *mean = hist->mean;
    if (min != nullptr) *min = hist->min;
    if (max != nullptr) *max = hist->max;
    return 1;
  }
  paletteStats(image, band % 3, std, mean, min, max);
  return 1;
}

VORN_EXPORT Hist* ramImageHistWithMask(RAMImage* image, RAMImage* mask, int pixelStep, int lineStep,
                                       int keep) {
  const ImageHead& desc = image->imageHead;
  Hist* hists = newImageHists(desc);
  if (hists == nullptr) return nullptr;
  if (pixelStep < 1) pixelStep = 1;
  if (lineStep < 1) lineStep = 1;
  const bool wide = desc.bits > 8;
  try {
    std::vector<unsigned char> maskLine(static_cast<size_t>(desc.columns));
    std::vector<float> floats;
    std::vector<unsigned char> bytes;
    // Reads the band's line into samples and adds the masked columns of every pixelStep-th one.
    auto addMasked = [&](Hist* hist, int line, int band, int pixelType, auto& samples, auto read) {
      samples.resize(static_cast<size_t>(desc.columns));
      read(image, line, 0, desc.columns, band, samples.data());
      size_t kept = 0;
      for (int c = 0; c < desc.columns; c += pixelStep) {
        if (maskLine[c] != 0) samples[kept++] = samples[c];
      }
      accumulate(hist, pixelType, 0, static_cast<int>(kept), 1,
                 reinterpret_cast<const uint8_t*>(samples.data()));
    };
    for (int line = 0; line < desc.rows; line += lineStep) {
      getByteBILData(mask, line, 0, desc.columns, 0, maskLine.data());
      bool any = false;
      for (int c = 0; c < desc.columns && !any; c += pixelStep) any = maskLine[c] != 0;
      if (!any) continue;
      for (int band = 0; band < desc.bands; ++band) {
        if (wide) {
          addMasked(&hists[band], line, band, PIXEL_FLOAT, floats, getFloatBILData);
        } else {
          addMasked(&hists[band], line, band, PIXEL_BYTE, bytes, getByteBILData);
        }
      }
    }
  } catch (...) {
    printError("Error in ramImageHistWithMask - malloc...\n");
    deleteHist(hists, desc.bands);
    return nullptr;
  }
  return finishHists(image, hists, keep);
}

}  // extern "C"

namespace {

// Adds the run [from, to) of row `line` of every band; floats for samples wider than a byte.
void accumulateRun(RAMImage* image, Hist* hists, int line, int from, int to, std::vector<float>& floats,
                   std::vector<unsigned char>& bytes) {
  const ImageHead& desc = image->imageHead;
  const int n = to - from;
  for (int band = 0; band < desc.bands; ++band) {
    if (desc.bits > 8) {
      getFloatBILData(image, line, from, n, band, floats.data());
      accumulate(&hists[band], PIXEL_FLOAT, 0, n, 1, reinterpret_cast<const uint8_t*>(floats.data()));
    } else {
      getByteBILData(image, line, from, n, band, bytes.data());
      accumulate(&hists[band], PIXEL_BYTE, 0, n, 1, bytes.data());
    }
  }
}

}  // namespace

extern "C" VORN_EXPORT Hist* ramImageHistWithROI(RAMImage* image, Polyg* segments, int keep) {
  const ImageHead& desc = image->imageHead;
  Hist* hists = newImageHists(desc);
  if (hists == nullptr) return nullptr;
  std::vector<float> floats;
  std::vector<unsigned char> bytes;
  try {
    if (desc.bits > 8) {
      floats.resize(desc.columns);
    } else {
      bytes.resize(desc.columns);
    }
  } catch (...) {
    printError(desc.bits > 8 ? "Error in ramImageHistWithMask - malloc...\n"
                             : "Error in ramImageHistWithROI - malloc...\n");
    deleteHist(hists, desc.bands);
    return nullptr;
  }
  int64_t total = 0;
  const int pairs = segments != nullptr && segments->points != nullptr ? segments->count / 2 : 0;
  for (int i = 0; i < pairs; ++i) {
    const PolygPoint& start = segments->points[2 * i];
    const PolygPoint& end = segments->points[2 * i + 1];
    if (start.y < 0 || start.y >= desc.rows || start.x >= desc.columns || end.x <= 0) continue;
    const int from = std::max<int>(start.x, 0);
    const int to = std::min<int>(end.x, desc.columns);
    if (to <= from) continue;
    accumulateRun(image, hists, start.y, from, to, floats, bytes);
    total += to - from;
  }
  if (total == 0) {
    deleteHist(hists, desc.bands);
    return nullptr;
  }
  return finishHists(image, hists, keep);
}
