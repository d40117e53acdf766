// One band-line sampled through a column map into display levels, the display filters, error
// diffusion and the quarter turns of strips.
#include "display/render/line.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "display/render/packing.h"

namespace vorn {
namespace {

using Index = unsigned char;

// Index of a wide sample as the lookup road computes it: scaled onto 0..255 in single precision.
struct ScaleToIndex {
  // index = v * scale + offset, truncated. For the range 0 to 510 the scale is 0.5 and the offset
  // 0.5, so 101 gives 50.5 + 0.5 = 51.
  float low, high, scale, offset;
  bool flat;
  ScaleToIndex(float lo, float hi) : low(lo), high(hi), flat(lo == hi) {
    // An empty range would divide by zero, so it gets stand-by numbers that the call operator
    // never reaches: there, values below give 0, values above 255 and the equal value 0.
    scale = flat ? 1e12f : static_cast<float>(255.0 / static_cast<double>(static_cast<float>(hi - lo)));
    offset = flat ? 0.0f : static_cast<float>(static_cast<double>(static_cast<float>(-lo * scale)) + 0.5);
  }
  Index operator()(float v) const {
    // NaN fails every comparison and would slip past both range tests, so it is caught first.
    if (std::isnan(v)) return 0;
    if (v < low) return 0;
    if (v > high) return 255;
    if (flat) return 0;
    const float f = static_cast<float>(v * scale) + offset;
    // A narrow range far from zero can round up to 256; a range past the float range gives NaN.
    return f >= 255.0f ? 255 : (f > 0.0f ? static_cast<Index>(f) : 0);
  }
};

// Index of a wide sample as the road without a lookup computes it: quantised by the range step.
struct StepToIndex {
  // Divides by the step where ScaleToIndex multiplies by a scale: for 0 to 510 the step is 2, and
  // 101 gives 50.5 + 0.5 = 51. Single-precision rounding can make the two differ for some samples,
  // so they are not interchangeable.
  float low, high, step;
  StepToIndex(float lo, float hi)
      : low(lo),
        high(hi),
        step(static_cast<float>(static_cast<double>(static_cast<float>(hi - lo)) / 255.0)) {}
  Index operator()(float v) const {
    if (std::isnan(v)) return 0;
    if (v < low) return 0;
    if (v > high) return 255;
    // The step is zero when low equals high; a sample that passed both range tests then gets 0
    // instead of a division by zero.
    if (step == 0) return 0;
    const double f = static_cast<double>(static_cast<float>(static_cast<float>(v - low) / step)) + 0.5;
    return f >= 255.0 ? 255 : (f > 0.0 ? static_cast<Index>(f) : 0);
  }
};

template <class T>
float wideSample(const unsigned char* line, int x) {
  // Copying the bytes avoids any demand on the alignment of the line. Wide integers lose low bits
  // in the conversion: 16777217 becomes 16777216.
  T value;
  std::memcpy(&value, line + static_cast<size_t>(x) * sizeof(T), sizeof(T));
  return static_cast<float>(value);
}

// Fills out[first, end) with the index of each mapped sample, through lookup when given.
template <class Sample, class ToIndex>
void sampleWide(const unsigned char* line, const int* map, int first, int end, const ToIndex& toIndex,
                const unsigned char* lookup, Index* out) {
  // An enlarged view maps neighbouring positions to the same column, so the last index is kept:
  // columns 4, 4, 4, 5 convert only two samples. The start value -1 matches no real column.
  int lastX = -1;
  Index lastIndex = 0;
  for (int i = first; i < end; ++i) {
    const int x = map[i];
    if (x != lastX) {
      lastX = x;
      lastIndex = toIndex(wideSample<Sample>(line, x));
    }
    out[i] = lookup != nullptr ? lookup[lastIndex] : lastIndex;
  }
}

// A byte sample is already an index, so the low and high of the range play no part for byte
// images; only the lookup changes the value.
void sampleBytes(const unsigned char* line, const int* map, int first, int end, const unsigned char* lookup,
                 Index* out) {
  // When the map advances by one column per pixel the samples lie side by side and can be copied
  // as a run from map[first]. The map is not read for an empty range.
  if (end - first < 2 || mapStep(map, first, end) == 1) {
    const unsigned char* src = line + (end > first ? map[first] : 0);
    const int n = end - first;
    if (lookup == nullptr) {
      std::memcpy(out + first, src, static_cast<size_t>(n > 0 ? n : 0));
    } else {
      for (int i = 0; i < n; ++i) out[first + i] = lookup[src[i]];
    }
    return;
  }
  for (int i = first; i < end; ++i) {
    const Index v = line[map[i]];
    out[i] = lookup != nullptr ? lookup[v] : v;
  }
}

// Samples of 1 or 4 bits are used as indices as they stand, 0 to 1 or 0 to 15, without being
// stretched to 255. The lookup, when given, needs sensible entries at those low positions.
void samplePacked(const unsigned char* line, const int* map, int first, int end, int bits, bool swap,
                  const unsigned char* lookup, Index* out) {
  for (int i = first; i < end; ++i) {
    const int x = map[i];
    Index v;
    if (bits == 1) {
      // With swap the leftmost pixel is the highest bit. Column 10 lies in byte 1 at bit position
      // 2: the mask is 0x20 with swap and 0x04 without.
      const unsigned char mask =
          swap ? static_cast<unsigned char>(0x80 >> (x & 7)) : static_cast<unsigned char>(1 << (x & 7));
      v = (line[x >> 3] & mask) ? 1 : 0;
    } else {
      const unsigned char byte = line[x >> 1];
      // Column 5 lies in byte 2; it is the low half with swap and the high half without.
      const bool high = swap ? (x & 1) == 0 : (x & 1) == 1;
      v = high ? byte >> 4 : byte & 15;
    }
    out[i] = lookup != nullptr ? lookup[v] : v;
  }
}

// Fetches one band-line and picks the sampler for its pixel type. Only the wide types go through
// toIndex. The caller must have cut first and end to the output line, since nothing here checks
// them against its length.
template <class ToIndex>
void sampleLine(RAMImage* image, int row, int band, const int* map, int first, int end,
                const ToIndex& toIndex, const unsigned char* lookup, Index* out) {
  const unsigned char* line = image->getLine != nullptr ? image->getLine(image, row, band, 1) : nullptr;
  // A line that cannot be fetched is drawn as index 0, through the lookup when there is one, so
  // the output never keeps stale bytes in this range.
  if (line == nullptr || end <= first) {
    for (int i = first; i < end; ++i) out[i] = lookup != nullptr ? lookup[0] : 0;
    return;
  }
  const bool swap = image->imageHead.swap != 0;
  switch (image->imageHead.pixelType) {
    case PIXEL_1BIT:
      samplePacked(line, map, first, end, 1, swap, lookup, out);
      break;
    case PIXEL_4BITS:
      samplePacked(line, map, first, end, 4, swap, lookup, out);
      break;
    case PIXEL_BYTE:
      sampleBytes(line, map, first, end, lookup, out);
      break;
    case PIXEL_SHORT:
      sampleWide<int16_t>(line, map, first, end, toIndex, lookup, out);
      break;
    case PIXEL_LONG:
      sampleWide<int32_t>(line, map, first, end, toIndex, lookup, out);
      break;
    case PIXEL_FLOAT:
      sampleWide<float>(line, map, first, end, toIndex, lookup, out);
      break;
    case PIXEL_USHORT:
      sampleWide<uint16_t>(line, map, first, end, toIndex, lookup, out);
      break;
    case PIXEL_ULONG:
      sampleWide<uint32_t>(line, map, first, end, toIndex, lookup, out);
      break;
    case PIXEL_SBYTE:
      sampleWide<int8_t>(line, map, first, end, toIndex, lookup, out);
      break;
    default:
      for (int i = first; i < end; ++i) out[i] = lookup != nullptr ? lookup[0] : 0;
  }
}

// Writes only [0, first) and [end, count), leaving the middle to sampleLine. With count 10, first
// 3 and end 8 it sets bytes 0 to 2 and 8 to 9.
void fillOutside(int first, int end, int count, unsigned char value, unsigned char* out) {
  // These two limits cover ranges that miss the line: first 12 with count 10 becomes 10, and the
  // whole line is filled.
  if (first > count) first = count;
  if (end < first) end = first;
  if (first > 0) std::memset(out, value, static_cast<size_t>(first));
  if (count > end) std::memset(out + end, value, static_cast<size_t>(count - end));
}

inline int clampByte(int v) {
  return v < 0 ? 0 : (v > 255 ? 255 : v);
}

// q(x) of the filters: product in single precision, 0.5 added in double, truncated.
inline int roundTerm(float product) {
  // Truncation goes toward zero, so 2.0 gives 2 while -2.0 gives -1. The limits below keep the
  // value within what an int can hold, with room for the caller's additions.
  const double value = static_cast<double>(product) + 0.5;
  if (value >= 1e9) return 1000000000;
  if (value <= -1e9) return -1000000000;
  return static_cast<int>(value);
}

}  // namespace

void turnStrip(const unsigned char* src, int count, int n, int pixelBytes, bool left, unsigned char* dst,
               int step) {
  const size_t pb = static_cast<size_t>(pixelBytes);
  for (int k = 0; k < n; ++k) {
    const unsigned char* line = src + static_cast<size_t>(k) * static_cast<size_t>(count) * pb;
    for (int j = 0; j < count; ++j) {
      const int row = left ? count - 1 - j : j;
      const int column = left ? k : n - 1 - k;
      std::memcpy(
          dst + static_cast<size_t>(row) * static_cast<size_t>(step) + static_cast<size_t>(column) * pb,
          line + static_cast<size_t>(j) * pb, pb);
    }
  }
}

void paletteComponents(const unsigned char (*palette)[3], const int* channelBands, int last, int width,
                       unsigned char* const* lines) {
  // The loop runs downward because lines[0] holds the indices that every channel reads; it may be
  // overwritten only as the last one.
  for (int c = last; c >= 0; --c) {
    // The second remainder makes negative bands valid too: -1 gives 2, and 4 gives 1.
    const int component = ((channelBands[c] % 3) + 3) % 3;
    for (int i = 0; i < width; ++i) lines[c][i] = palette[lines[0][i]][component];
  }
}

}  // namespace vorn

namespace {

// width and height describe the turned picture, so the strip itself holds width lines of height
// pixels, which is why they are passed to turnStrip in swapped places. The turn overwrites
// image->data before the image is sent.
int putTurned(bool left, Display* display, Drawable drawable, GC gc, XImage* image, int srcX, int srcY,
              int dstX, int dstY, unsigned width, unsigned height, const unsigned char* strip) {
  // Pixels are as wide as the image's, whatever the server made of the depth.
  const int pixelBytes = image->bits_per_pixel / 8;
  vorn::turnStrip(strip, static_cast<int>(height), static_cast<int>(width), pixelBytes, left,
                  reinterpret_cast<unsigned char*>(image->data), image->bytes_per_line);
  return XPutImage(display, drawable, gc, image, srcX, srcY, dstX, dstY, width, height);
}

}  // namespace

extern "C" {

unsigned char* getDataForDisp(RAMImage* image, int row, int band, const int* map, int first, int end,
                              int count, float low, float high, const unsigned char* lookup,
                              unsigned char* out) {
  // Positions outside the image show lookup[0], the same as index 0 inside it. The lookup is
  // therefore required here, unlike in sampleLine.
  vorn::fillOutside(first, end, count, lookup[0], out);
  vorn::sampleLine(image, row, band, map, first < 0 ? 0 : first, end > count ? count : end,
                   vorn::ScaleToIndex(low, high), lookup, out);
  return out;
}

// Delivers bare indices for callers that apply their own table later; positions outside the image
// become 0.
unsigned char* getDataForDisplay(RAMImage* image, int row, int band, const int* map, int first, int end,
                                 int count, float low, float high, unsigned char* out) {
  vorn::fillOutside(first, end, count, 0, out);
  vorn::sampleLine(image, row, band, map, first < 0 ? 0 : first, end > count ? count : end,
                   vorn::StepToIndex(low, high), nullptr, out);
  return out;
}

// Filters the line in place. previous must hold the unfiltered line above and is replaced by this
// unfiltered line, so rows have to be passed in order with the same buffer. Strength below zero
// smooths, unless background is negative; otherwise differences to the left, upper and upper-left
// neighbours are amplified.
unsigned char* filter4(int len, unsigned char* line, unsigned char* previous, float strength, int background,
                       int first, int direction) {
  using vorn::clampByte;
  using vorn::roundTerm;
  // The first row has no line above and is given itself, so vertical differences are zero there.
  if (first) std::memcpy(previous, line, static_cast<size_t>(len > 0 ? len : 0));
  const float k = static_cast<float>(strength * 3.0);
  float w = 0.25f, w3 = 0.25f;
  if (strength < 0) {
    // The centre weight falls from 1 near strength 0 toward 0.25, where all four pixels count
    // alike. Strength -1 gives about 0.526 for the centre and 0.158 for each neighbour. For
    // extremely negative strengths the limit is used directly.
    w = strength < -708.39f ? 0.25f
                            : static_cast<float>(std::exp(static_cast<double>(strength)) * 0.75 + 0.25);
    w3 = static_cast<float>((1.0 - w) / 3.0);
  }
  // Both buffers are overwritten as the loop advances, so the unfiltered left and upper-left
  // values are carried in these variables.
  int left = len > 0 ? line[0] : 0, upLeft = len > 0 ? previous[0] : 0;
  for (int i = 0; i < len; ++i) {
    const int c = line[i], u = previous[i];
    const int l = i == 0 ? c : left, ul = i == 0 ? u : upLeft;
    int out;
    if (background < 0) {
      // Relief on a fixed grey: an even area has a difference of zero and becomes 192.
      out = clampByte(roundTerm(strength * static_cast<float>(3 * c - l - ul - u)) + 192);
    } else if (static_cast<double>(strength) >= 0) {
      // A single direction uses k, three times the strength, to balance the default, which sums
      // three differences. Background 0 adds the result to the pixel, any other value to that
      // grey: strength 0.5, pixel 100 and three neighbours of 90 give 15, so 115, or 143 on a
      // background of 128.
      int t;
      switch (direction) {
        case 1:
          t = roundTerm(k * static_cast<float>(l - c));
          break;
        case 2:
          t = roundTerm(k * static_cast<float>(l - u));
          break;
        case 3:
          t = roundTerm(k * static_cast<float>(c - u));
          break;
        case 4:
          t = roundTerm(k * static_cast<float>(c - ul));
          break;
        default:
          t = roundTerm(strength * static_cast<float>(3 * c - l - ul - u));
      }
      out = clampByte((background == 0 ? c : background) + t);
    } else {
      const float sum = static_cast<float>(w * static_cast<float>(c)) +
                        static_cast<float>(w3 * static_cast<float>(l + ul + u));
      out = clampByte(static_cast<int>(static_cast<double>(sum) + 0.5));
    }
    left = c;
    upLeft = u;
    previous[i] = static_cast<unsigned char>(c);
    line[i] = static_cast<unsigned char>(out);
  }
  return line;
}

// Adds this channel's part of the cell index to out, so out must be cleared before the first
// channel. errorLine carries the errors from row to row and needs len + 1 entries, because the
// upper-right neighbour is read even at the last pixel.
unsigned char* dithering3(int len, unsigned char* out, const unsigned char* in, const unsigned char* lookup,
                          const unsigned char* indexTable, const signed char* errorTable,
                          signed char* errorLine, int mode, int oddRow) {
  int e = errorLine[0], ul = errorLine[0];
  for (int i = 0; i < len; ++i) {
    const int lv = lookup[in[i]];
    const int u = (mode > 3 || mode < 0) && i == 0 ? errorLine[0] : errorLine[i];
    const int ur = errorLine[i + 1];
    int v;
    // Mode 0 spreads no error, mode 1 takes it from above on odd rows and from the left on even
    // ones, and mode 2 averages both. The others weight more neighbours; the weights add up to the
    // divisor, 20 + 20 + 14 = 54 and 20 + 20 + 14 + 14 = 68, so an equal error of 10 all round
    // stays 10.
    switch (mode) {
      case 0:
        v = lv;
        break;
      case 1:
        v = oddRow ? u + lv : e + lv;
        break;
      case 2:
        v = (e + u) / 2 + lv;
        break;
      case 3:
        v = (20 * (e + u) + 14 * ul) / 54 + lv;
        break;
      default:
        v = (20 * (e + u) + 14 * (ul + ur)) / 68 + lv;
    }
    // The sum can leave the byte range, and both tables are indexed by it.
    v = vorn::clampByte(v);
    out[i] = static_cast<unsigned char>(out[i] + indexTable[v]);
    // The old error is saved before errorLine[i] is replaced, as the next pixel needs it as its
    // upper-left value.
    ul = u;
    if (mode != 0) {
      e = errorTable[v];
      errorLine[i] = static_cast<signed char>(e);
    }
  }
  return out;
}

// Unlike dithering3, this replaces each sample with its corrected level instead of adding a cell
// index. Mode 0 returns the line untouched, without even applying the lookup. errorLine again
// needs len + 1 entries.
unsigned char* dithering(int len, unsigned char* line, const unsigned char* lookup,
                         const signed char* errorTable, signed char* errorLine, int mode) {
  if (mode == 0) return line;
  int e = 0;
  for (int i = 0; i < len; ++i) {
    const int u = errorLine[i], ur = errorLine[i + 1];
    int v;
    if (mode == 1) {
      v = e + lookup[line[i]];
    } else if (mode == 2) {
      v = (e + ur + 1) / 2 + lookup[line[i]];
    } else {
      // The 27 is half the divisor and rounds the quotient for positive sums; the + 1 of mode 2
      // does the same, so errors 3 and 4 average to 4.
      v = (20 * (e + ur) + 14 * u + 27) / 54 + lookup[line[i]];
    }
    v = vorn::clampByte(v);
    line[i] = static_cast<unsigned char>(v);
    e = errorTable[v];
    // Mode 1 passes the error only along the line, so the stored errors of the row above are left
    // as they are.
    if (mode != 1) errorLine[i] = static_cast<signed char>(e);
  }
  return line;
}

// The first two arguments are ignored. The pixel width comes from the XImage, so the 8, 16 and 24
// bit versions act alike and differ only in the direction of the turn. The strip must already hold
// pixels of that width.
int Put8BitimageLeft(unsigned long*, int, Display* display, Drawable drawable, GC gc, XImage* image, int srcX,
                     int srcY, int dstX, int dstY, unsigned width, unsigned height,
                     const unsigned char* strip) {
  return putTurned(true, display, drawable, gc, image, srcX, srcY, dstX, dstY, width, height, strip);
}
int Put8BitimageRight(unsigned long*, int, Display* display, Drawable drawable, GC gc, XImage* image,
                      int srcX, int srcY, int dstX, int dstY, unsigned width, unsigned height,
                      const unsigned char* strip) {
  return putTurned(false, display, drawable, gc, image, srcX, srcY, dstX, dstY, width, height, strip);
}
int Put16BitimageLeft(unsigned long*, int, Display* display, Drawable drawable, GC gc, XImage* image,
                      int srcX, int srcY, int dstX, int dstY, unsigned width, unsigned height,
                      const unsigned char* strip) {
  return putTurned(true, display, drawable, gc, image, srcX, srcY, dstX, dstY, width, height, strip);
}
int Put16BitimageRight(unsigned long*, int, Display* display, Drawable drawable, GC gc, XImage* image,
                       int srcX, int srcY, int dstX, int dstY, unsigned width, unsigned height,
                       const unsigned char* strip) {
  return putTurned(false, display, drawable, gc, image, srcX, srcY, dstX, dstY, width, height, strip);
}
int Put24BitimageLeft(unsigned long*, int, Display* display, Drawable drawable, GC gc, XImage* image,
                      int srcX, int srcY, int dstX, int dstY, unsigned width, unsigned height,
                      const unsigned char* strip) {
  return putTurned(true, display, drawable, gc, image, srcX, srcY, dstX, dstY, width, height, strip);
}
int Put24BitimageRight(unsigned long*, int, Display* display, Drawable drawable, GC gc, XImage* image,
                       int srcX, int srcY, int dstX, int dstY, unsigned width, unsigned height,
                       const unsigned char* strip) {
  return putTurned(false, display, drawable, gc, image, srcX, srcY, dstX, dstY, width, height, strip);
}

// The rotate functions only fill dst and send nothing to the display; here the pixel size is fixed
// by the function and not read from an image.
void rotateByteLeft(const unsigned char* src, int count, int n, unsigned char* dst, int step) {
  vorn::turnStrip(src, count, n, 1, true, dst, step);
}
void rotateByteRight(const unsigned char* src, int count, int n, unsigned char* dst, int step) {
  vorn::turnStrip(src, count, n, 1, false, dst, step);
}
// Each two-byte pixel is moved whole, so its byte order is kept and no alignment is needed.
void rotateShortLeft(const unsigned char* src, int count, int n, unsigned char* dst, int step) {
  vorn::turnStrip(src, count, n, 2, true, dst, step);
}
void rotateShortRight(const unsigned char* src, int count, int n, unsigned char* dst, int step) {
  vorn::turnStrip(src, count, n, 2, false, dst, step);
}
// Pixels are three packed bytes, so step must be at least 3 * n: for 5 lines that is 15, or 16
// when the target pads its lines to 4 bytes.
void rotateRGBLeft(const unsigned char* src, int count, int n, unsigned char* dst, int step) {
  vorn::turnStrip(src, count, n, 3, true, dst, step);
}
void rotateRGBRight(const unsigned char* src, int count, int n, unsigned char* dst, int step) {
  vorn::turnStrip(src, count, n, 3, false, dst, step);
}

}  // extern "C"
