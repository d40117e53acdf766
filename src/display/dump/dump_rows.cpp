// The rows of a dump: each view row rendered like the screen does it (lookup, filter, dither),
// as palette indices or as three byte bands, and put into the output turned as the view is.
#include <algorithm>
#include <cstring>
#include <vector>

#include "display/dump/dump.h"
#include "display/render/line.h"

namespace vorn {
namespace {

// line holds the row being worked on. previous goes to filter4 and errors to dithering3 on each
// row, and both live as long as the Rows object, so rows have to be fed to it in view order.
struct Channel {
  int band = -1;
  std::vector<unsigned char> line, previous;
  std::vector<signed char> errors;
};

// The channels the view shows, bands as the screen reads them: a layer band (or the index band of
// a palette set on a view without layer) feeds every channel.
struct Rows {
  GimgMaster* m;
  RAMImage* image;
  int width, first = 0, end = 0;
  bool palette, filtered;
  bool firstFiltered = true;
  Channel ch[3];

  Rows(GimgMaster* master, RAMImage* shown) : m(master), image(shown), width(master->columnPort.count) {
    // first and end bound the view columns that are read through columnPort.map. Code that indexes
    // a file row with the map has to stay inside them.
    dpRange(&m->columnPort, image->imageHead.columns, &first, &end);
    const int bands = std::max(1, image->imageHead.bands);
    palette = m->head.paletteSize > 0;
    filtered = m->filterValue != 0;
    // layerBand counts from 1, and 0 means no layer. The modulo wraps a layer beyond the image:
    // layer 5 of a 3-band image gives (5 - 1) % 3 = 1.
    const int indexBand = (m->layerBand >= 1 ? m->layerBand - 1 : 0) % bands;
    for (int c = 0; c < 3; ++c) {
      int band = m->channelBands[c];
      if (band >= 0 && (m->layerBand >= 1 || palette)) band = indexBand;
      if (band >= bands) band %= bands;
      // Palette indices are read through channel 0, so it gets the index band even when its own
      // band is switched off. Other channels that are off keep a negative band.
      if (c == 0 && band < 0 && palette) band = indexBand;
      ch[c].band = band;
      ch[c].line.assign(static_cast<size_t>(width), 0);
      ch[c].previous.assign(static_cast<size_t>(width), 0);
      ch[c].errors.assign(static_cast<size_t>(width) + 2, 0);
    }
  }

  bool inside(int fileRow) const { return fileRow >= 0 && fileRow < image->imageHead.rows; }

  // firstFiltered stays true until a whole row is done, so that each channel's first call sees it.
  // The row methods clear it after their channel loops, not in here.
  void filter(Channel& c) {
    filter4(width, c.line.data(), c.previous.data(), static_cast<float>(m->filterValue), m->filterBackground,
            firstFiltered, m->filterDir);
  }

  // Reads a row without passing a lookup table, because the filter and the dither of indexRow work
  // on values from before the lookup. A channel without a band reads band 0.
  void raw(int c, int row) {
    getDataForDisplay(image, row, ch[c].band < 0 ? 0 : ch[c].band, m->columnPort.map, first, end, width,
                      static_cast<float>(m->workLow[c]), static_cast<float>(m->workHigh[c]),
                      ch[c].line.data());
  }

  // Hands all three line buffers to paletteComponents, so raw(0, row) has to have put the indices
  // into channel 0 first.
  void components(int channels) {
    unsigned char* lines[3] = {ch[0].line.data(), ch[1].line.data(), ch[2].line.data()};
    paletteComponents(m->head.palette, m->channelBands, channels - 1, width, lines);
  }

  // Palette indices of one view row: the sum of the channels' table entries, or dithered.
  void indexRow(int row, int viewRow, unsigned char* out) {
    const int channels = std::clamp(m->channelCount, 1, 3);
    // With neither filter nor dither the lookup is done while reading. A palette image then needs
    // channel 0 alone, as one index already stands for the whole colour.
    if (m->ditherFlag == 0 && !filtered) {
      const int used = palette ? 1 : channels;
      for (int c = 0; c < used; ++c) {
        getDataForDisp(image, row, ch[c].band < 0 ? 0 : ch[c].band, m->columnPort.map, first, end, width,
                       static_cast<float>(m->workLow[c]), static_cast<float>(m->workHigh[c]),
                       m->lookupTables[c], ch[c].line.data());
      }
      for (int i = 0; i < width; ++i) {
        // The sum is an int because three byte entries can reach 765; cellOfSum turns it into the
        // index that is stored.
        int sum = 0;
        for (int c = 0; c < used; ++c) sum += ch[c].line[i];
        out[i] = static_cast<unsigned char>(cellOfSum(m, sum));
      }
      return;
    }
    if (palette) {
      raw(0, row);
      if (filtered) {
        components(channels);
      } else {
        // Here only the dither is on: each channel starts from the same indices, and its own table
        // is applied inside dithering3.
        for (int c = 1; c < channels; ++c) ch[c].line = ch[0].line;
      }
    } else {
      for (int c = 0; c < channels; ++c) raw(c, row);
    }
    if (m->ditherFlag == 0) {
      for (int c = 0; c < channels; ++c) {
        filter(ch[c]);
        // The lookup comes after the filter, because the table entries are parts of a cell sum and
        // not levels that could be blended.
        for (auto& v : ch[c].line) v = m->lookupTables[c][v];
      }
      for (int i = 0; i < width; ++i) {
        int sum = 0;
        for (int c = 0; c < channels; ++c) sum += ch[c].line[i];
        out[i] = static_cast<unsigned char>(cellOfSum(m, sum));
      }
    } else {
      // Cleared once before the loop and not inside it, since all channels are dithered into the
      // same out.
      std::fill(out, out + width, 0);
      for (int c = 0; c < channels; ++c) {
        if (filtered) filter(ch[c]);
        // The parity comes from the view row, not the file row, so it still alternates where
        // zooming repeats a file row.
        dithering3(width, out, ch[c].line.data(), m->lookupTables[c], m->ditherIndices[c], m->ditherErrors[c],
                   ch[c].errors.data(), m->ditherFlag, viewRow % 2);
      }
    }
    firstFiltered = false;
  }

  // The three shown channels of one view row, grey-averaged as the screen does.
  void colourRow(int row, unsigned char* out[3]) {
    for (int c = 0; c < 3; ++c) {
      if (ch[c].band < 0) {
        std::fill(ch[c].line.begin(), ch[c].line.end(), 0);
      } else {
        // Unlike in indexRow, the table is applied before the filter, so the filter works on the
        // levels that are shown.
        getDataForDisp(image, row, ch[c].band, m->columnPort.map, first, end, width,
                       static_cast<float>(m->workLow[c]), static_cast<float>(m->workHigh[c]),
                       m->lookupTables[c], ch[c].line.data());
      }
    }
    // The mean is taken over channelCount, not over 3, and rounds half up: a sum of 200 with n = 3
    // gives (400 + 3) / 6 = 67. The limit of 255 matters when n is smaller than the number of
    // channels that add to the sum.
    if ((m->paletteFlags & 1) && m->channelCount != 0 && m->layerBand == 0) {
      const int n = m->channelCount;
      for (int i = 0; i < width; ++i) {
        const int sum = ch[0].line[i] + ch[1].line[i] + ch[2].line[i];
        ch[0].line[i] = static_cast<unsigned char>(std::min((2 * sum + n) / (2 * n), 255));
      }
      // Filtering the mean once and copying it keeps the three channels identical and uses only
      // channel 0's previous row.
      if (filtered) filter(ch[0]);
      ch[1].line = ch[0].line;
      ch[2].line = ch[0].line;
    } else if (filtered) {
      for (Channel& c : ch) {
        if (c.band >= 0) filter(c);
      }
    }
    firstFiltered = false;
    for (int c = 0; c < 3; ++c) std::memcpy(out[c], ch[c].line.data(), static_cast<size_t>(width));
  }
};

}  // namespace

// view holds width * height bytes, row after row. When rotate is not 0, width output rows of
// height bytes each are written, so the output must have been sized with the two sides exchanged.
void writeTurned(RAMImage* output, int band, const unsigned char* view, int width, int height, int rotate) {
  // Whole-image caches let the file be written in long runs instead of line by line.
  const long long bytes = static_cast<long long>(output->lineBytes) * output->imageHead.rows;
  // Done for band 0 only, so that later bands go into the buffer set up then. A caller writing
  // several bands has to begin with band 0.
  if (band == 0 && bytes <= kWholeCacheBytes) setRAMImageBuf(output, output->imageHead.rows);
  if (rotate == 0) {
    for (int r = 0; r < height; ++r)
      putByteBILData(output, r, 0, width, band, view + static_cast<size_t>(r) * width);
    return;
  }
  // Output row i is view column width - 1 - i read downwards (a left turn) or view column i read
  // upwards (a right turn); turned in tiles so that both sides are read in cache-sized blocks.
  constexpr int kTile = 64;
  // Holds up to 64 output rows of height bytes; the strip is refilled for each block of view
  // columns.
  std::vector<unsigned char> turned(static_cast<size_t>(kTile) * height);
  for (int i0 = 0; i0 < width; i0 += kTile) {
    const int n = std::min(kTile, width - i0);
    for (int r0 = 0; r0 < height; r0 += kTile) {
      const int m = std::min(kTile, height - r0);
      for (int r = r0; r < r0 + m; ++r) {
        // For a view of two rows, a b c over d e f, a left turn gives the rows c f, b e, a d, and
        // a right turn gives d a, e b, f c.
        const int source = rotate < 0 ? r : height - 1 - r;
        const unsigned char* in = view + static_cast<size_t>(source) * width;
        for (int k = 0; k < n; ++k) {
          const int column = rotate < 0 ? width - 1 - (i0 + k) : i0 + k;
          turned[static_cast<size_t>(k) * height + r] = in[column];
        }
      }
    }
    for (int k = 0; k < n; ++k) {
      putByteBILData(output, i0 + k, 0, height, band, turned.data() + static_cast<size_t>(k) * height);
    }
  }
}

}  // namespace vorn

using namespace vorn;

extern "C" {

void dumpIndices(GimgMaster* m, RAMImage* output) {
  const int bits = output->imageHead.bits;
  // The indices are written as bytes, so deeper outputs count as 8 bits, which allows a palette of
  // up to 256 entries.
  dumpIndicesAs(m, output, keepsHeadPalette(m, bits < 8 ? bits : 8));
}

}  // extern "C"

namespace vorn {

// Dither and filter must both be off because they change pixel values, and a changed index would
// name an unrelated colour. With bits = 4 the limit is 1 << 4: 16 entries fit, 17 do not.
bool keepsHeadPalette(const GimgMaster* m, int bits) {
  return m->layerBand != 0 && m->ditherFlag == 0 && m->filterValue == 0 && m->head.paletteSize > 0 &&
         m->head.paletteSize <= (1 << bits);
}

void dumpIndicesAs(GimgMaster* m, RAMImage* output, bool asIs) {
  Rows rows(m, m->image);
  const int w = rows.width, h = m->rowPort.count;
  // Zero filled, because view rows that map outside the file are skipped and columns outside first
  // to end are not written in the as-is case.
  std::vector<unsigned char> view(static_cast<size_t>(w) * h, 0);
  const bool xbm = output->imageHead.imageType == IMG_XBMP;
  for (int r = 0; r < h; ++r) {
    unsigned char* out = view.data() + static_cast<size_t>(r) * w;
    const int fileRow = m->rowPort.map[r];
    if (!rows.inside(fileRow)) continue;
    if (asIs) {
      std::vector<float> values(static_cast<size_t>(m->image->imageHead.columns));
      // The whole file row is read since columnPort.map holds file columns. The conversion then
      // clamps and truncates: 12.7 becomes 12 and 300 becomes 255.
      getFloatBILData(m->image, fileRow, 0, m->image->imageHead.columns, rows.ch[0].band, values.data());
      for (int i = rows.first; i < rows.end; ++i) {
        out[i] = static_cast<unsigned char>(std::clamp(values[m->columnPort.map[i]], 0.0f, 255.0f));
      }
    } else {
      rows.indexRow(fileRow, r, out);
    }
    if (xbm) {
      // For XBM the index is reduced to one bit with the sense reversed: 0 becomes 1 and anything
      // else becomes 0.
      for (int i = 0; i < w; ++i) out[i] = out[i] == 0 ? 1 : 0;
    }
  }
  writeTurned(output, 0, view.data(), w, h, m->rotate);
}

}  // namespace vorn

extern "C" {

// Renders the whole view into three planes before writing, because turning and the grey mean both
// need finished planes.
void dumpRGB(GimgMaster* m, RAMImage* output) {
  Rows rows(m, m->image);
  const int w = rows.width, h = m->rowPort.count;
  const bool grey = output->imageHead.bands == 1;
  const bool dib = output->imageHead.imageType == IMG_DIB;
  std::vector<unsigned char> planes[3];
  for (auto& p : planes) p.assign(static_cast<size_t>(w) * h, 0);
  // File row of the last rendered view row, or -1 when the row above must not be copied.
  int previous = -1;
  for (int r = 0; r < h; ++r) {
    const int fileRow = m->rowPort.map[r];
    unsigned char* out[3];
    for (int c = 0; c < 3; ++c) out[c] = planes[c].data() + static_cast<size_t>(r) * w;
    if (!rows.inside(fileRow)) {
      previous = -1;
      continue;
    }
    // A zoomed view repeats file rows: for the map 5, 5, 6 row 5 is rendered once and copied. With
    // a filter on, each row also depends on the one before it, so every row has to be rendered.
    if (fileRow == previous && r > 0 && m->filterValue == 0) {
      for (int c = 0; c < 3; ++c) std::memcpy(out[c], out[c] - w, static_cast<size_t>(w));
      continue;
    }
    rows.colourRow(fileRow, out);
    previous = fileRow;
  }
  if (grey) {
    // The grey level shown: the mean of the channels that have a band.
    int n = 0;
    for (const Channel& c : rows.ch) n += c.band >= 0 ? 1 : 0;
    // Avoids a division by zero when no channel has a band; the planes are all zero then.
    n = std::max(n, 1);
    for (size_t i = 0; i < planes[0].size(); ++i) {
      const int sum = planes[0][i] + planes[1][i] + planes[2][i];
      // Dividing by the channels in use keeps the brightness of a single-band view: planes of 90,
      // 0, 0 with n = 1 give 90, not 30.
      planes[0][i] = static_cast<unsigned char>(std::min((2 * sum + n) / (2 * n), 255));
    }
    writeTurned(output, 0, planes[0].data(), w, h, m->rotate);
    return;
  }
  // A DIB stores its pixels blue first, so planes 0 and 2 change places. Swapping the vectors
  // moves no pixel data.
  if (dib) std::swap(planes[0], planes[2]);
  for (int c = 0; c < 3; ++c) writeTurned(output, c, planes[c].data(), w, h, m->rotate);
}

}  // extern "C"
