// The pixel query: one view point's values, normalised, relative, as band texts or as shown.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/command.h"
#include "core/failure.h"
#include "core/utility.h"
#include "display/configure/stats.h"
#include "display/query/query.h"
#include "display/render/line.h"

namespace vorn {
namespace {

// Reports what lies under one view point, in one of five text forms. The point is turned into a
// file column and row; the display form then puts the pixel through the view's ranges and lookup
// tables, while the other four start from the list that valueList builds. That list has two
// shapes: one value per band or, when a palette applies, exactly four values, the index followed
// by its red, green and blue. The formatters rely on this layout for their offsets and statistics
// indices.
enum class PixelMode { trueValue, normalize, relative, rgb, display };

PixelMode parseMode(const char* word) {
  constexpr std::pair<std::string_view, PixelMode> kModes[] = {{"truevalue", PixelMode::trueValue},
                                                               {"normalize", PixelMode::normalize},
                                                               {"relative", PixelMode::relative},
                                                               {"rgb", PixelMode::rgb},
                                                               {"display", PixelMode::display}};
  // Names must match exactly, case included. Nothing is returned after the loop, so this relies on
  // fail not coming back.
  for (const auto& [name, mode] : kModes) {
    if (name == word) return mode;
  }
  fail(std::string("Unknown pixel type: ") + word);
}

// The band values at the point, extended by the colour of the index through the palette in use.
std::vector<float> valueList(GimgMaster* m, RAMImage* image, int column, int row) {
  std::vector<float> values(static_cast<size_t>(std::max(image->imageHead.bands, 1)));
  getFloatBIPData(image, row, column, values.data());
  const unsigned char(*palette)[3] = nullptr;
  // The image's own palette comes first; the view's serves only when the image has none.
  if (image->imageHead.paletteSize > 0) {
    palette = image->imageHead.palette;
  } else if (m->head.paletteSize > 0) {
    palette = m->head.palette;
  }
  if (palette == nullptr) return values;
  // With a palette the band list is replaced, not lengthened: index 17 with entry (10, 20, 30)
  // yields 17 10 20 30, and other bands are dropped. Only the lookup uses the rounded index; the
  // value returned keeps its fraction.
  const float v = values[static_cast<size_t>(indexBand(m, image))];
  const int entry = std::clamp(roundHalfAway(v), 0, 255);
  return {v, float(palette[entry][0]), float(palette[entry][1]), float(palette[entry][2])};
}

// The shown screen byte of every channel that has a band (one for a grey view).
std::string displayText(GimgMaster* m, RAMImage* image, int column, int row) {
  std::string out;
  const int channels = std::max(m->channelCount, 1);
  for (int i = 0; i < channels; ++i) {
    // The layer band counts from 1 and applies to every channel when set; channelBands counts from
    // 0.
    const int band = m->layerBand > 0 ? m->layerBand - 1 : m->channelBands[i];
    // A channel without a valid band prints nothing, so the reply can hold fewer numbers than
    // there are channels.
    if (band < 0 || band >= image->imageHead.bands) continue;
    unsigned char shown = 0;
    // The channel's own working range and lookup table are used, so the byte follows the current
    // enhancement and not the stored value.
    getDataForDisp(image, row, band, &column, 0, 1, 1, float(m->workLow[i]), float(m->workHigh[i]),
                   m->lookupTables[i], &shown);
    appendf(out, "%3d ", shown);
  }
  return out;
}

// The histograms are not the caller's to delete; statsHistograms likewise reports the plain
// ramImageHist result as not owned.
Hist* histograms(RAMImage* image) {
  Hist* hists = ramImageHist(image, 0, 4, 4);
  if (hists == nullptr) fail("Error in image histogram calculation");
  return hists;
}

std::string normalizedText(GimgMaster* m, Hist* hists, const std::vector<float>& values) {
  std::string out;
  for (size_t k = 0; k < values.size(); ++k) {
    GimgStats s;
    // In a palette view the list starts with the index, whose statistics index is -1; the colours
    // after it use 0 to 2.
    const int index = paletteView(m) ? int(k) - 1 : int(k);
    GimgCalcStats(m, hists, index, &s);
    if (s.std <= 0) {
      out += "0.000 ";
    } else {
      // The divisor is three deviations, unlike the single one in the line queries: value 130 with
      // mean 100 and std 10 prints 1.000 here and 3.000 there.
      appendf(out, "%-.3f ", (values[k] - s.mean) / (3 * s.std));
    }
  }
  return out;
}

std::string relativeText(GimgMaster* m, RAMImage* image, Hist* hists, const std::vector<float>& values) {
  double low = 0, high = 0;
  if (!paletteView(m)) {
    for (int b = 0; b < image->imageHead.bands; ++b) {
      // One low and high span all the bands, so the results stay comparable between bands.
      low = b == 0 ? hists[b].min : std::min(low, hists[b].min);
      high = b == 0 ? hists[b].max : std::max(high, hists[b].max);
    }
  } else {
    for (int e = 0; e < m->head.paletteSize; ++e) {
      for (int c = 0; c < 3; ++c) {
        const double v = m->head.palette[e][c];
        // e + c is 0 only for the first component of the first entry, which seeds both limits.
        low = e + c == 0 ? v : std::min(low, v);
        high = e + c == 0 ? v : std::max(high, v);
      }
    }
  }
  std::string out;
  for (float v : values) {
    if (high > low) {
      // The common range maps to -1..1: with low 0 and high 200, a value of 150 gives (0.75 - 0.5)
      // * 2 = 0.500. A range of zero width would divide by zero and prints zeros instead.
      const float r = ((v - float(low)) / (float(high) - float(low)) - 0.5f) * 2.0f;
      appendf(out, "%-.3f ", r);
    } else {
      out += "0.000 ";
    }
  }
  return out;
}

std::string rgbText(GimgMaster* m, const std::vector<float>& values) {
  std::string out;
  const bool isFloat = m->head.pixelType == PIXEL_FLOAT;
  auto text = [&](const char* floatFormat, const char* intFormat, int position) {
    if (position < 1 || position > int(values.size())) return;  // a band beyond the list is left out
    const float v = values[static_cast<size_t>(position - 1)];
    if (isFloat) {
      appendf(out, floatFormat, v);
    } else {
      appendf(out, intFormat, roundHalfAway(v));
    }
  };
  // In a palette view the colours sit one place further on, behind the index, so a comb entry of 3
  // reads position 4, the blue value.
  const int skip = paletteView(m) ? 1 : 0;
  if (skip) appendf(out, "i:%d ", roundHalfAway(values[0]));
  // This case prints a single value and takes comb[1] without the skip.
  if (m->comb[0] == 1 && m->comb[1] != 0) {
    text("v: %.3f", "v: %d", m->comb[1]);
    return out;
  }
  if (m->comb[1] > 0) text("r:%.3f ", "r:%d ", m->comb[1] + skip);
  if (m->comb[2] > 0) text("g:%.3f ", "g:%d ", m->comb[2] + skip);
  if (m->comb[3] > 0) text("b:%.3f", "b:%d", m->comb[3] + skip);
  return out;
}

}  // namespace
}  // namespace vorn

using namespace vorn;

extern "C" int gimgPrintPixel(GimgMaster* m, int argc, const char** argv) {
  if (argc < 4 || argc > 5) {
    fail(std::string("Usage: \"") + argv[0] + " " + argv[1] +
         " x y [truevalue|normalize|relative|rgb|display]\"");
  }
  RAMImage* image = queryImage(m);
  const PixelMode mode = argc == 5 ? parseMode(argv[4]) : PixelMode::trueValue;
  // Only the normalize and relative forms read the histograms, so the other modes avoid computing
  // them and leave the pointer null.
  Hist* hists = mode == PixelMode::normalize || mode == PixelMode::relative ? histograms(image) : nullptr;
  int column = 0, row = 0;
  queryPoint(m, argv[2], argv[3], &column, &row);
  std::string out;
  if (mode == PixelMode::display) {
    out = displayText(m, image, column, row);
  } else {
    const std::vector<float> values = valueList(m, image, column, row);
    switch (mode) {
      case PixelMode::normalize:
        out = normalizedText(m, hists, values);
        break;
      case PixelMode::relative:
        out = relativeText(m, image, hists, values);
        break;
      case PixelMode::rgb:
        out = rgbText(m, values);
        break;
      default:
        for (float v : values) appendf(out, "%-.3f ", v);
    }
  }
  appendResult(m->interp, out);
  return TCL_OK;
}
