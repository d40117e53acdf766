/*
 * Builds the tables that turn pixel values into display values. GimgCreateLookup is the way in: it
 * clears the old tables, lets createLookup24 (no colour cells) or createLookup8 (cells) fill one
 * table a channel, holds the channel bands inside the image, and ends with the packing tables of
 * GimgCreateTrans. The builders get most of their tables from createFunction, which takes a range
 * from the band's statistics. They share state in the master: the work ranges start as copies of
 * the view's ranges, are narrowed by createFunction and are then written back.
 */
#include "display/configure/lookup.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "display/configure/palette.h"
#include "display/configure/stats.h"
#include "display/ports.h"

namespace vorn {
namespace {

// The range rule applied to *low and *high from the statistics.
void applyRange(const GimgMaster* m, const GimgStats& st, double sd, double* low, double* high,
                double stdFactor) {
  const int bins = st.binCount;
  // Mean 100, deviation 20 and factor 2 give 60 to 140. A detail range with fewer than 16 bins
  // also takes this rule. Under other range settings the caller's values stay and are only held to
  // the data below.
  if (m->range == kRangeMean || (m->range == kRangeDetail && bins < 16)) {
    *low = st.mean - stdFactor * sd;
    *high = st.mean + stdFactor * sd;
  } else if (m->range == kRangeDetail) {
    // The factor is a percentage split over both ends: 2 gives 0.01, so one percent of the pixels
    // is cut at each end. Each scan steps past the bin that reaches the cut: shares of 0.005 and
    // 0.006 in bins 0 and 1 make the low end 2.
    const double cut = stdFactor / 200;
    int i = 0;
    double acc = 0;
    while (acc < cut && i < bins) acc += st.bins[i++] / st.count;
    *low = i;
    i = bins - 1;
    acc = 0;
    while (acc < cut && i >= 1) acc += st.bins[i--] / st.count;
    *high = i;
  }
  if (*low < st.min) *low = st.min;
  if (*high > st.max) *high = st.max;
}

// Cumulative share of the in-range pixels at each index; false when the range holds none.
bool cumulativeShares(const GimgStats& st, double low, double high, double* shares) {
  const int bins = std::min(st.binCount, 256);
  double total = 0;
  // Bins of 10, 30 and 60 pixels, all in range, end as shares 0.1, 0.4 and 1. Bins below the range
  // get 0 and those above it 1.
  for (int i = 0; i < bins; ++i) {
    if (i >= low && i <= high) total += st.bins[i];
  }
  // An empty range would divide by zero below.
  if (total == 0) return false;
  double cum = 0;
  for (int i = 0; i < bins; ++i) {
    if (i < low) {
      shares[i] = 0;
    } else if (i <= high) {
      cum += st.bins[i];
      shares[i] = cum / total;
    } else {
      shares[i] = 1;
    }
  }
  return true;
}

// Fills the table with a histogram curve and hands that table back as the index map, with the
// gamma already worked in. The caller then has only the output range left to apply. When no pixel
// is in range nothing is touched and the caller's plain function stands.
void stretchTable(const GimgMaster* m, const GimgStats& st, int func, double gamma, double low, double high,
                  unsigned char* table, const unsigned char*& indexMap, bool& identityGamma) {
  double shares[256] = {};
  if (!cumulativeShares(st, low, high, shares)) return;
  const int bins = std::min(st.binCount, 256);
  int levels[256] = {};
  if (func == kFuncHists) {
    // Levels are numbered by each rise of the curve, not by its height, which spaces the steps
    // evenly. Curve values 0, 100, 100, 255 get the numbers -1, 0, 0, 1 and end as 0, 0, 0, 255.
    int counter = -1, previous = 0;
    for (int i = 0; i < bins; ++i) {
      const int v = shares[i] == 0 ? 0 : saturateInt(fgamma(shares[i], gamma, m->gmid) * 255 + 0.5);
      if (v > counter && v > previous) counter += 1;
      previous = v;
      levels[i] = counter;
    }
    // The small addend keeps the divisor from being zero when the curve rises only once.
    const double d = counter + 0.0001;
    for (int i = 0; i < bins; ++i) levels[i] = std::clamp(saturateInt(levels[i] / d * 255 + 0.5), 0, 255);
  } else {
    const int lowBin = std::clamp(roundHalfAway(low), 0, 255);
    double total = 0;
    for (int i = 0; i < bins; ++i) {
      if (i >= low && i <= high) total += st.bins[i];
    }
    // The lowest bin's share is taken off so that the curve starts at 0: shares 0.1, 0.4 and 1
    // become 0, 0.33 and 1 before gamma. The total cannot be zero, since cumulativeShares counted
    // the same bins. The test for first < 1 covers a range whose pixels all lie in that bin.
    const double first = st.bins[lowBin] / total;
    for (int i = 0; i < bins; ++i) {
      levels[i] =
          shares[i] > first && first < 1
              ? std::clamp(saturateInt(fgamma((shares[i] - first) / (1 - first), gamma, m->gmid) * 255 + 0.5),
                           0, 255)
              : 0;
    }
  }
  for (int i = 0; i < 256; ++i) {
    // An earlier index map is applied first, so the result is the curve of the mapped value. The
    // map is read here before the pointer is replaced below.
    const int at = indexMap != nullptr ? indexMap[i] : i;
    table[i] = static_cast<unsigned char>(at < bins ? levels[at] : 255);
  }
  indexMap = table;
  identityGamma = true;
}

// The index map of channel c: the user table, through the palette component of a palette image.
const unsigned char* channelIndexMap(GimgMaster* m, int c, int band, unsigned char* scratch, bool direct) {
  // In the cell tables (direct) a filtered view already delivers palette components, so going
  // through the palette again would apply it twice. The scratch array must live as long as the
  // returned map is in use.
  if (m->head.paletteSize > 0 && !(direct && m->filterValue != 0)) {
    std::memset(scratch, 0, 256);
    return getRGBIndex(m->head.paletteSize, m->head.palette, band, scratch, m->userTables[c]);
  }
  return m->userTables[c];
}

// The band words follow comb[0] and count from 1; 0 means that the channel shows no band, so
// callers test for it before subtracting 1.
int bandNumber(const GimgMaster* m, int c) {
  return m->comb[1 + c];
}

int shownBands(const GimgMaster* m) {
  int k = 0;
  for (int i = 0; i < 3; ++i) k += bandNumber(m, i) != 0 ? 1 : 0;
  return k;
}

// Tables onto a grey ramp of cells. Several bands show their mean: each channel's entry is its
// share of the mean grey, whose sum goes through the cell table, because shares already rounded
// to cells would lose the grey of a few-level ramp (two cells: a third of one cell each).
void greyRampTables(GimgMaster* m, int func, float stdFactor, int cells, unsigned char (*maps)[256]) {
  const float gamma = static_cast<float>(m->gamma);
  const bool dither = m->ditherFlag != 0;
  const bool mean = !(m->comb[0] == 1 && m->comb[1] > 0) && shownBands(m) > 1;
  int outLow = m->outLow, outHigh = m->outHigh;
  if (!dither && !mean) {
    // Only a single undithered band writes cell numbers at once: with 64 cells, 0 to 255 becomes 0
    // to 63. Dithered and averaged tables keep the full range because their step to cells comes
    // later.
    outLow = saturateInt(m->outLow / 255.0 * (cells - 1) + 0.5);
    outHigh = saturateInt(m->outHigh / 255.0 * (cells - 1) + 0.5);
  }
  if (m->comb[0] == 1 && m->comb[1] > 0) {
    m->channelCount = 1;
    const int b = m->comb[1] - 1;
    m->workLow[0] = m->low[0];
    m->workHigh[0] = m->high[0];
    createFunction(m, func, stdFactor, b, gamma, m->lookupTables[0], 256, outLow, outHigh, &m->workLow[0],
                   &m->workHigh[0], channelIndexMap(m, 0, b, maps[0], true));
    if (dither) colorQuantify(m->ditherErrors[0], nullptr, cells, m->ditherIndices[0], 1.0f);
    m->channelBands[0] = b;
    m->low[0] = m->workLow[0];
    m->high[0] = m->workHigh[0];
    return;
  }
  // Tables and bands are packed by k, while ranges stay with their channel i. Band words 2, 0, 3
  // fill tables 0 and 1 with bands 1 and 2, but the ranges of slots 0 and 2.
  int k = 0;
  for (int i = 0; i < 3; ++i) {
    const int number = bandNumber(m, i);
    if (number == 0) continue;
    const int b = number - 1;
    createFunction(m, func, stdFactor, b, gamma, m->lookupTables[k], 256, outLow, outHigh, &m->workLow[i],
                   &m->workHigh[i], channelIndexMap(m, i, b, maps[i], true));
    if (dither) colorQuantify(m->ditherErrors[k], nullptr, cells, m->ditherIndices[k], 1.0f);
    m->channelBands[k] = b;
    m->low[i] = m->workLow[i];
    m->high[i] = m->workHigh[i];
    k += 1;
  }
  m->channelCount = k;
  if (k < 2) return;
  // Channel t takes (v + t) / k of its entry v, so equal entries sum to exactly v.
  for (int t = 0; t < k; ++t) {
    // For three bands an entry of 100 is split into 33, 33 and 34.
    for (auto& v : m->lookupTables[t]) v = static_cast<unsigned char>((v + t) / k);
  }
  if (!dither) {
    // Turns the summed grey into a cell: with two cells, sums up to 127 give cell 0 and those from
    // 128 give cell 1.
    for (int s = 0; s < 256; ++s)
      m->greyCells[s] = static_cast<unsigned char>(saturateInt(s / 255.0 * (cells - 1) + 0.5));
    m->greyCellsInUse = 1;
  }
}

// The image's own palette through the allocated cells: indices map to themselves.
void truePaletteTable(GimgMaster* m, int func, float stdFactor) {
  const int bands = std::max(1, m->head.bands);
  m->channelCount = 1;
  int first = 1;
  for (int i = 0; i < 3; ++i) {
    if (bandNumber(m, i) > 0) {
      first = bandNumber(m, i);
      break;
    }
  }
  // The remainder keeps the band inside the image: band word 3 on a one-band image reads band 0.
  m->channelBands[0] = (first - 1) % bands;
  if (m->image != nullptr && m->head.paletteSize > 0 && m->head.bits <= 8) {
    // Indices beyond the palette fall back to entry 0: with 16 entries, 15 stays 15 and 16 becomes
    // 0.
    for (int v = 0; v < 256; ++v)
      m->lookupTables[0][v] = static_cast<unsigned char>(v < m->head.paletteSize ? v : 0);
    return;
  }
  m->workLow[0] = m->low[0];
  m->workHigh[0] = m->high[0];
  createFunction(m, func, stdFactor, m->channelBands[0], static_cast<float>(m->gamma), m->lookupTables[0],
                 256, m->outLow, m->outHigh, &m->workLow[0], &m->workHigh[0], nullptr);
}

// Tables onto a colour cube: each entry is the channel's part of the cube cell number.
void colourCubeTables(GimgMaster* m, int func, float stdFactor, unsigned char (*maps)[256]) {
  const float gamma = static_cast<float>(m->gamma);
  const bool dither = m->ditherFlag != 0;
  const int R = std::max(1, m->reds), G = std::max(1, m->greens), B = std::max(1, m->blues);
  const int levels[3] = {R, G, B};
  // The cell number is red * G * B + green * B + blue. An 8/8/4 cube has steps 32, 4, 1, spans
  // 255, 31, 3 and tops 224, 28, 3, and the tops add up to the last cell, 255.
  const int steps[3] = {G * B, B, 1};
  const int spans[3] = {R * G * B - 1, G * B - 1, B - 1};
  const int tops[3] = {(R - 1) * G * B, (G - 1) * B, B - 1};
  int k = 0;
  for (int i = 0; i < 3; ++i) {
    const int number = bandNumber(m, i);
    if (number == 0) continue;
    const int b = number - 1;
    if (dither) {
      createFunction(m, func, stdFactor, b, gamma, m->lookupTables[k], 256, m->outLow, m->outHigh,
                     &m->workLow[i], &m->workHigh[i], channelIndexMap(m, i, b, maps[i], true));
      colorQuantify(m->ditherErrors[k], nullptr, levels[i], m->ditherIndices[k],
                    static_cast<float>(steps[i]));
    } else {
      // The function is spread over the channel's span first and then cut to its steps. Red in an
      // 8/8/4 cube covers 0 to 255 and is quantified with step 32 and cap 224.
      createFunction(m, func, stdFactor, b, gamma, m->lookupTables[k], 256,
                     saturateInt(m->outLow / 255.0 * spans[i] + 0.5),
                     saturateInt(m->outHigh / 255.0 * spans[i] + 0.5), &m->workLow[i], &m->workHigh[i],
                     channelIndexMap(m, i, b, maps[i], true));
      Quantification(m->lookupTables[k], 256, steps[i], tops[i]);
    }
    m->channelBands[k] = b;
    m->low[i] = m->workLow[i];
    m->high[i] = m->workHigh[i];
    // Moves the range to the packed slot of its table. As k never exceeds i, no range still to be
    // read is overwritten.
    m->workLow[k] = m->workLow[i];
    m->workHigh[k] = m->workHigh[i];
    k += 1;
  }
  // A filtered palette view reads the entries' components, one a channel, so only an unfiltered
  // one can map a palette index straight to its cube cell through one table.
  if (dither || m->head.paletteSize <= 0 || m->filterValue != 0) {
    m->channelCount = k;
    return;
  }
  // Adds the parts of each palette index into one cell number, for example 96 + 8 + 2 = 106. Entry
  // v of table 0 is an addend too, so it is replaced only after its sum is complete.
  for (int v = 0; v < 256; ++v) {
    int s = 0;
    for (int t = 0; t < k; ++t) s += m->lookupTables[t][v];
    m->lookupTables[0][v] = static_cast<unsigned char>(s);
  }
  m->channelCount = 1;
  // The single table is indexed by the palette index itself, so it reads the layer band, or band 0
  // when no layer is set.
  m->channelBands[0] = std::max(m->layerBand - 1, 0);
}

// The earlier table builders: one function table of the layer band composed with each palette
// component, or the direct-colour tables with every channel reading band 0.
int composedLayerTables(GimgMaster* m, int func, float stdFactor) {
  const int band = std::max(m->layerBand - 1, 0);
  unsigned char function[256];
  m->workLow[0] = m->low[0];
  m->workHigh[0] = m->high[0];
  createFunction(m, func, stdFactor, band, static_cast<float>(m->gamma), function, 256, m->outLow, m->outHigh,
                 &m->workLow[0], &m->workHigh[0], nullptr);
  const int n = std::min(m->head.paletteSize, 256);
  for (int c = 0; c < 3; ++c) {
    // With a palette, index i goes to the function of its component: a red of 200 at index 5 makes
    // table 0 hold function[200] there. Indices past the palette give 0. Without a palette the
    // three tables are equal.
    for (int i = 0; i < 256; ++i)
      m->lookupTables[c][i] = n > 0 ? (i < n ? function[m->head.palette[i][c]] : 0) : function[i];
    m->channelBands[c] = band;
    m->workLow[c] = m->workLow[0];
    m->workHigh[c] = m->workHigh[0];
  }
  m->channelCount = 3;
  return 1;
}

int tablesOnBandZero(GimgMaster* m, int func, float stdFactor) {
  createLookup24(m, func, stdFactor);
  // Done after the build, so the tables still come from the statistics of the channels' own bands.
  for (int& band : m->channelBands) band = 0;
  return 1;
}

}  // namespace

// Tells whether a band in use lacks a valid histogram. A layer view asks about its one band, held
// to the last band of the image; otherwise each channel is asked, skipping those without a band in
// the image. No image means nothing to refresh.
bool histogramsStale(const GimgMaster* m) {
  const RAMImage* image = m->image;
  if (image == nullptr) return false;
  if (image->hists == nullptr) return true;
  const int bands = std::max(1, image->imageHead.bands);
  if (m->layerBand >= 1) return !image->hists[std::min(m->layerBand - 1, bands - 1)].valid;
  for (int c = 0; c < 3; ++c) {
    const int band = m->channelBands[c];
    if (band >= 0 && band < bands && !image->hists[band].valid) return true;
  }
  return false;
}

}  // namespace vorn

using namespace vorn;

extern "C" {

// Fills one table from a pixel value, through the optional index map, to the output range. The
// caller passes the range in low and high and gets back the one the statistics gave; without
// usable statistics they stay as they were.
int createFunction(GimgMaster* m, int func, float stdFactor, int band, float gamma, unsigned char* table,
                   int n, int outLow, int outHigh, double* low, double* high, const unsigned char* indexMap) {
  double lo = 0, hi = 255;
  double g = gamma;
  // With a filter background the function is dropped and the input range stays 0 to 255, whatever
  // range the caller passed.
  if (m->filterBackground != 0) {
    func = kFuncNone;
  } else if (m->head.bits <= 8) {
    lo = *low;
    hi = *high;
  }
  if (func != kFuncNone && m->image != nullptr) {
    GimgStats st{};
    // A band without pixels would divide by zero in the range rule, and one without spread has
    // nothing to stretch.
    if (GimgCalcStats0(m->image, band, &st) && st.std != 0 && st.count > 0) {
      applyRange(m, st, st.std, low, high, stdFactor);
      // The range found goes back to the caller in each case, but only the linear function uses it
      // as the table's input range; the histogram curves have it worked in already.
      lo = 0;
      hi = 255;
      if (st.binCount >= 3) {
        bool identity = false;
        if (func == kFuncLinear) {
          lo = *low;
          hi = *high;
        } else if (func == kFuncHists || func == kFuncHistEq) {
          stretchTable(m, st, func, g, *low, *high, table, indexMap, identity);
          // The curve already contains the gamma, and a second pass would apply it twice.
          if (identity) g = 1;
        }
      }
    }
  }
  CreateFunctionTable(table, n, outLow, outHigh, lo, hi, indexMap, g, m->gmid);
  return 1;
}

// Fills a full-range table for each of three channels, kept in the channel's own slot instead of
// packed as in createLookup8.
int createLookup24(GimgMaster* m, int func, float stdFactor) {
  unsigned char maps[3][256];
  const float gamma = static_cast<float>(m->gamma);
  // One band shown as grey feeds all three channels from the same range. The channel count stays
  // 0, which sends GimgCreateTrans to its identity tables.
  if (m->comb[0] == 1 && m->comb[1] != 0 && (m->paletteFlags & 1)) {
    m->channelCount = 0;
    const int b = std::max(m->comb[1] - 1, 0);
    for (int i = 0; i < 3; ++i) {
      m->channelBands[i] = b;
      m->workLow[i] = m->low[0];
      m->workHigh[i] = m->high[0];
      createFunction(m, func, stdFactor, b, gamma, m->lookupTables[i], 256, m->outLow, m->outHigh,
                     &m->workLow[i], &m->workHigh[i], channelIndexMap(m, i, b, maps[i], false));
    }
    m->low[0] = m->workLow[0];
    m->high[0] = m->workHigh[0];
    return 1;
  }
  m->channelCount = 0;
  const int levels[3] = {m->reds, m->greens, m->blues};
  for (int i = 0; i < 3; ++i) {
    const int b = bandNumber(m, i) - 1;
    if (b < 0) {
      m->channelBands[i] = -1;
      continue;
    }
    m->channelCount += 1;
    m->channelBands[i] = b;
    createFunction(m, func, stdFactor, b, gamma, m->lookupTables[i], 256, m->outLow, m->outHigh,
                   &m->workLow[i], &m->workHigh[i], channelIndexMap(m, i, b, maps[i], false));
    // A channel with a single level is marked like one without a band, though its range is still
    // recorded below.
    if (levels[i] == 1) m->channelBands[i] = -1;
  }
  for (int i = 0; i < 3; ++i) {
    if (bandNumber(m, i) > 0) {
      m->low[i] = m->workLow[i];
      m->high[i] = m->workHigh[i];
    }
  }
  return 1;
}

// Chooses by layout: the image's own palette, a grey ramp or a colour cube. The own palette
// returns early, before the scaling of dither errors.
int createLookup8(GimgMaster* m, int func, float stdFactor) {
  unsigned char maps[3][256];
  if (m->truePalette) {
    truePaletteTable(m, func, stdFactor);
    return 1;
  }
  if (m->greys > 0) {
    greyRampTables(m, func, stdFactor, std::max(1, m->colorCount), maps);
  } else {
    colourCubeTables(m, func, stdFactor, maps);
  }
  if (m->ditherFlag != 0) {
    for (int t = 0; t < m->channelCount; ++t) {
      // The scaled error must fit a signed char: 100 times 1.5 is held at 127.
      for (auto& e : m->ditherErrors[t])
        e = static_cast<signed char>(std::clamp(roundHalfAway(e * m->dg), -128, 127));
    }
  }
  return 1;
}

int createLookup24_bak1(GimgMaster* m, int func, float stdFactor) {
  if (m->layerBand >= 1 || m->head.paletteSize > 0) return composedLayerTables(m, func, stdFactor);
  return tablesOnBandZero(m, func, stdFactor);
}

int createLookup24_bak(GimgMaster* m, int func, float stdFactor) {
  if (m->layerBand < 1) return tablesOnBandZero(m, func, stdFactor);
  if (m->head.paletteSize <= 0) return composedLayerTables(m, func, stdFactor);
  const int n = std::min(m->head.paletteSize, 256);
  for (int c = 0; c < 3; ++c) {
    // Here the palette component goes through the channel's user table alone; neither the function
    // nor the statistics take part.
    for (int i = 0; i < 256; ++i) m->lookupTables[c][i] = i < n ? m->userTables[c][m->head.palette[i][c]] : 0;
    m->channelBands[c] = m->layerBand - 1;
  }
  m->channelCount = 3;
  return 1;
}

// Fills the tables that pack two or three bands into one byte. When all channels read the same
// band, or there are fewer than two, the first table is the identity and the others add nothing.
void GimgCreateTrans(GimgMaster* m, int func, float stdFactor) {
  bool same = true;
  for (int c = 0; c + 1 < m->channelCount; ++c) same = same && m->channelBands[c] == m->channelBands[c + 1];
  if (same || m->channelCount < 2) {
    for (int v = 0; v < 256; ++v) m->packTables[0][v] = static_cast<unsigned char>(v);
    std::memset(m->packTables[1], 0, 256);
    std::memset(m->packTables[2], 0, 256);
    return;
  }
  struct Layout {
    int top, step, cap;
  };
  // Two channels get four bits each (240 + 15 = 255); three get three, three and two bits (224 +
  // 28 + 3 = 255), so the parts never overlap in the byte.
  static constexpr Layout two[2] = {{255, 16, 240}, {15, 1, 15}};
  static constexpr Layout three[3] = {{255, 32, 224}, {31, 4, 28}, {3, 1, 3}};
  const Layout* layout = m->channelCount == 2 ? two : three;
  const int count = std::min(m->channelCount, 3);
  std::memset(m->packTables[2], 0, 256);
  for (int q = 0; q < count; ++q) {
    // The range is local, so building the packing tables leaves the view's ranges alone.
    double low = 0, high = 255;
    createFunction(m, func, stdFactor, m->channelBands[q], static_cast<float>(m->gamma), m->packTables[q],
                   256, 0, layout[q].top, &low, &high, nullptr);
    Quantification(m->packTables[q], 256, layout[q].step, layout[q].cap);
  }
}

int GimgCreateLookup(GimgMaster* m, int func, float stdFactor) {
  // Builders write only the tables of channels they use, so leftovers of the previous layout are
  // cleared first. The grey cell flag is set again only by greyRampTables.
  std::memset(m->lookupTables, 0, sizeof m->lookupTables);
  m->greyCellsInUse = 0;
  std::memset(m->ditherIndices, 0, sizeof m->ditherIndices);
  for (int i = 0; i < 3; ++i) {
    m->workLow[i] = m->low[i];
    m->workHigh[i] = m->high[i];
  }
  if (m->colorCount == 0) {
    createLookup24(m, func, stdFactor);
  } else {
    createLookup8(m, func, stdFactor);
  }
  // Channels without a band in the image are held below the band count, except where they name
  // the components of a palette band.
  const bool components = m->layerBand >= 1 && m->head.paletteSize > 0;
  const int bands = std::max(1, m->head.bands);
  for (int& band : m->channelBands) {
    // Band words 1, 2, 3 on a one-band image all end at band 0. This must come before
    // GimgCreateTrans, which compares the bands to choose its tables.
    if (band >= bands && !components) band = bands - 1;
  }
  GimgCreateTrans(m, func, stdFactor);
  return 1;
}

// Reads a layout such as "64" (greys) or "8/8/4" (a cube). A missing third number counts as one
// level, and a single number outside 1 to 256 gives 256 greys.
int GimgParsePalette(const char* text, int* greys, int* red, int* green, int* blue) {
  int v[3] = {0, 0, 0};
  const int n = text == nullptr || text[0] == 0 ? -1 : std::sscanf(text, "%d/%d/%d", &v[0], &v[1], &v[2]);
  if (n == 0) {
    *greys = 256;
    *red = *green = *blue = 0;
  } else if (n == 1) {
    *greys = v[0] >= 1 && v[0] <= 256 ? v[0] : 256;
    *red = *green = *blue = 0;
  } else {
    *greys = 0;
    *red = std::clamp(v[0], 1, 256);
    *green = std::clamp(v[1], 1, 256);
    *blue = std::clamp(v[2], 1, 256);
  }
  // One bit for each part in use: "64" returns 1 and "8/8/4" returns 2 + 4 + 8 = 14.
  return (*greys > 0 ? 1 : 0) | (*red > 0 ? 2 : 0) | (*green > 0 ? 4 : 0) | (*blue > 0 ? 8 : 0);
}

}  // extern "C"
