// The pixel packing of each X visual and the row writers that use it.
#include "display/render/packing.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace vorn {
namespace {

// Turns channel levels or cell numbers into the pixel bytes of an XImage row. makePacking must run
// first: it fixes the bytes per pixel and, for direct colour, fills three tables of bits already
// shifted into place. packRow then ORs one table entry per channel, or looks the pixel up in the
// cell array. packFused is the shorter path for tables that hold a channel's lookup and packing
// together: it reads samples through a column map and picks its loop by the step that mapStep
// found, and tableShifts tells whether plain shifts can replace those tables.
void channelParts(unsigned long mask, uint32_t* parts) {
  if (mask == 0) {
    // An empty mask leaves early because countr_zero would give the full bit width, and a shift by
    // that much is undefined. The channel then adds nothing to a pixel.
    std::memset(parts, 0, 256 * sizeof(uint32_t));
    return;
  }
  const int shift = std::countr_zero(mask);
  const int bits = std::popcount(mask);
  for (int level = 0; level < 256; ++level) {
    uint32_t value;
    if (bits <= 8) {
      // With mask 0xF800, bits is 5 and shift is 11: level 200 becomes 200 >> 3 = 25, stored as
      // 0xC800.
      value = static_cast<uint32_t>(level) >> (8 - bits);
    } else {
      // Wider channels (10-bit visuals): repeat the level's top bits below it.
      value = static_cast<uint32_t>(level) << (bits - 8);
      // For 10 bits, level 255 gives 1020 | 3 = 1023, so the full level reaches the channel's
      // maximum. The shift is held at 0 for channels of 16 bits or more.
      value |= static_cast<uint32_t>(level) >> (16 - bits > 0 ? 16 - bits : 0);
    }
    parts[level] = static_cast<uint32_t>((static_cast<unsigned long>(value) << shift) & mask);
  }
}

// out must hold count * Bytes bytes. The wider pixels go through memcpy because out is a byte
// pointer with no promise of alignment.
template <int Bytes>
void storePixels(const uint32_t (*parts)[256], const unsigned char* l0, const unsigned char* l1,
                 const unsigned char* l2, int count, unsigned char* out) {
  for (int i = 0; i < count; ++i) {
    const uint32_t pixel = parts[0][l0[i]] | parts[1][l1[i]] | parts[2][l2[i]];
    if constexpr (Bytes == 4) {
      std::memcpy(out + 4 * i, &pixel, 4);
    } else if constexpr (Bytes == 2) {
      const uint16_t word = static_cast<uint16_t>(pixel);
      std::memcpy(out + 2 * i, &word, 2);
    } else if constexpr (Bytes == 3) {
      // Host order within the three bytes, as the XImage's byte order is the host's.
      if constexpr (std::endian::native == std::endian::little) {
        out[3 * i] = static_cast<unsigned char>(pixel);
        out[3 * i + 1] = static_cast<unsigned char>(pixel >> 8);
        out[3 * i + 2] = static_cast<unsigned char>(pixel >> 16);
      } else {
        out[3 * i] = static_cast<unsigned char>(pixel >> 16);
        out[3 * i + 1] = static_cast<unsigned char>(pixel >> 8);
        out[3 * i + 2] = static_cast<unsigned char>(pixel);
      }
    } else {
      out[i] = static_cast<unsigned char>(pixel);
    }
  }
}

}  // namespace

// Keeps the pixels pointer without copying the array, so the array must outlive the packing.
void makePacking(const Visual* visual, int bitsPerPixel, const unsigned long* pixels, int pixelCount,
                 PixelPacking& packing) {
  // Rounds up to whole bytes: 15 bits give 2, 24 give 3, and anything up to 8 gives 1.
  packing.bytesPerPixel = bitsPerPixel <= 8 ? 1 : (bitsPerPixel + 7) / 8;
  if (packing.bytesPerPixel > 4) packing.bytesPerPixel = 4;
  const int c_class = visual->c_class;
  packing.cells = c_class != TrueColor && c_class != DirectColor;
  packing.pixels = pixels;
  packing.pixelCount = pixelCount;
  // The parts tables stay unfilled for cell visuals; packRow tests cells before it would read
  // them.
  if (packing.cells) return;
  channelParts(visual->red_mask, packing.parts[0]);
  channelParts(visual->green_mask, packing.parts[1]);
  channelParts(visual->blue_mask, packing.parts[2]);
}

void packRow(const PixelPacking& packing, const unsigned char* l0, const unsigned char* l1,
             const unsigned char* l2, int count, unsigned char* out) {
  if (packing.cells) {
    const int last = packing.pixelCount - 1;
    for (int i = 0; i < count; ++i) {
      // Holds the number to the last cell: with 200 cells, 230 reads cell 199. With no cells, last
      // is -1, so cell is -1 and the next line answers pixel 0 without touching the array.
      const int cell = l0[i] < last ? l0[i] : last;
      const unsigned long pixel = cell >= 0 && packing.pixels != nullptr ? packing.pixels[cell] : 0;
      if (packing.bytesPerPixel == 1) {
        out[i] = static_cast<unsigned char>(pixel);
      } else {
        const uint32_t p = static_cast<uint32_t>(pixel);
        std::memcpy(out + packing.bytesPerPixel * i, &p, static_cast<size_t>(packing.bytesPerPixel));
      }
    }
    return;
  }
  switch (packing.bytesPerPixel) {
    case 4:
      storePixels<4>(packing.parts, l0, l1, l2, count, out);
      break;
    case 3:
      storePixels<3>(packing.parts, l0, l1, l2, count, out);
      break;
    case 2:
      storePixels<2>(packing.parts, l0, l1, l2, count, out);
      break;
    default:
      storePixels<1>(packing.parts, l0, l1, l2, count, out);
  }
}

// Relies on bytesPerPixel, so makePacking must have run. The factors are widened before the
// product, which keeps it out of int range limits.
void packZeros(const PixelPacking& packing, int count, unsigned char* out) {
  std::memset(out, 0, static_cast<size_t>(count) * static_cast<size_t>(packing.bytesPerPixel));
}

}  // namespace vorn

namespace vorn {
namespace {

// Bytes must be 2, 3 or 4: the last branch writes three bytes for any other value.
template <int Bytes>
inline void putPixel(unsigned char* out, int i, uint32_t pixel) {
  if constexpr (Bytes == 4) {
    std::memcpy(out + 4 * i, &pixel, 4);
  } else if constexpr (Bytes == 2) {
    const uint16_t word = static_cast<uint16_t>(pixel);
    std::memcpy(out + 2 * i, &word, 2);
  } else {
    constexpr bool little = std::endian::native == std::endian::little;
    out[3 * i] = static_cast<unsigned char>(little ? pixel : pixel >> 16);
    out[3 * i + 1] = static_cast<unsigned char>(pixel >> 8);
    out[3 * i + 2] = static_cast<unsigned char>(little ? pixel >> 16 : pixel);
  }
}

// Unzoomed: positions read consecutive samples, four of each line in one load.
template <int Bytes>
void consecutiveRow(const uint32_t (*p)[256], const unsigned char* a, const unsigned char* b,
                    const unsigned char* c, int n, unsigned char* out) {
  int i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    // The bound keeps each four-byte load inside the n samples: for n = 10 this loop takes 0 to 7
    // and the loop below takes the last two. On a big-endian host the lower loop does the whole
    // row.
    for (; i + 4 <= n; i += 4) {
      uint32_t x, y, z;
      std::memcpy(&x, a + i, 4);
      std::memcpy(&y, b + i, 4);
      std::memcpy(&z, c + i, 4);
      for (int k = 0; k < 4; ++k) {
        // In a little-endian load, sample k sits at bits 8k and up, so k = 2 is read with a shift
        // of 16.
        const int s = 8 * k;
        putPixel<Bytes>(out, i + k, p[0][(x >> s) & 255] | p[1][(y >> s) & 255] | p[2][(z >> s) & 255]);
      }
    }
  }
  for (; i < n; ++i) putPixel<Bytes>(out, i, p[0][a[i]] | p[1][b[i]] | p[2][c[i]]);
}

// Unzoomed through tables that only move each sample to its channel's bits (no lookup, as
// without gamma or stretch on 8-bit channels): a plain loop the compiler turns into vector code.
template <int Bytes>
void consecutiveShifted(const int* shifts, const unsigned char* a, const unsigned char* b,
                        const unsigned char* c, int n, unsigned char* out) {
  // Local copies matter for speed: out is a byte pointer that may alias the shifts array, which
  // would otherwise have to be read again after each store.
  const int s0 = shifts[0], s1 = shifts[1], s2 = shifts[2];
  for (int i = 0; i < n; ++i) {
    putPixel<Bytes>(out, i,
                    static_cast<uint32_t>(a[i]) << s0 | static_cast<uint32_t>(b[i]) << s1 |
                        static_cast<uint32_t>(c[i]) << s2);
  }
}

// Shrunk by a whole factor: positions read every step-th sample.
template <int Bytes>
void stridedRow(const uint32_t (*p)[256], const unsigned char* a, const unsigned char* b,
                const unsigned char* c, int n, int step, unsigned char* out) {
  for (int i = 0; i < n; ++i) {
    // Multiplied as size_t so that a long row with a large step cannot overflow int.
    const size_t x = static_cast<size_t>(i) * static_cast<size_t>(step);
    putPixel<Bytes>(out, i, p[0][a[x]] | p[1][b[x]] | p[2][c[x]]);
  }
}

// Fills the positions outside [first, end) first, then picks the cheapest loop that the step
// allows for those inside. Steps 1 and above trust the caller, since only map[first] is read then;
// a wrong step would read wrong columns.
template <int Bytes>
void fusedRow(const uint32_t (*p)[256], const int* shifts, const unsigned char* const* lines, const int* map,
              int first, int end, int step, int count, unsigned char* out) {
  const uint32_t outside = p[0][0] | p[1][0] | p[2][0];
  // With first 3, end 8 and count 10, the two loops fill 0 to 2 and 8 to 9. When end <= first they
  // cover the whole row between them, so the return below leaves nothing unwritten.
  for (int i = 0; i < std::min(first, count); ++i) putPixel<Bytes>(out, i, outside);
  for (int i = std::max(end, first); i < count; ++i) putPixel<Bytes>(out, i, outside);
  if (end <= first) return;
  const unsigned char* l0 = lines[0];
  const unsigned char* l1 = lines[1];
  const unsigned char* l2 = lines[2];
  // The step loops count from 0, so output and lines are both moved to the first mapped position.
  // The zoom loop at the end counts from first and uses out itself.
  unsigned char* o = out + static_cast<size_t>(first) * Bytes;
  const int x = map[first];
  if (step == 1) {
    if (shifts != nullptr) {
      consecutiveShifted<Bytes>(shifts, l0 + x, l1 + x, l2 + x, end - first, o);
    } else {
      consecutiveRow<Bytes>(p, l0 + x, l1 + x, l2 + x, end - first, o);
    }
    return;
  }
  if (step > 1) {
    stridedRow<Bytes>(p, l0 + x, l1 + x, l2 + x, end - first, step, o);
    return;
  }
  // Zoomed: the positions that repeat a column take its pixel once.
  int last = -1;
  uint32_t pixel = outside;
  for (int i = first; i < end; ++i) {
    const int column = map[i];
    // Comparing for inequality serves flips as well as repeats, and -1 matches no valid column, so
    // the first position always loads its pixel.
    if (column != last) {
      last = column;
      pixel = p[0][l0[column]] | p[1][l1[column]] | p[2][l2[column]];
    }
    putPixel<Bytes>(out, i, pixel);
  }
}

}  // namespace

// shifts may be partly written when the answer is false, so it is of use only after true.
bool tableShifts(const uint32_t (*parts)[256], int* shifts) {
  for (int c = 0; c < 3; ++c) {
    const uint32_t one = parts[c][1];
    // Entry 1 names the shift: 0x10000 means 16. A table of zeros, as for a channel without a
    // band, fails here. The limit of 24 keeps 255 << shift within 32 bits.
    if (!std::has_single_bit(one) || one > (1u << 24)) return false;
    shifts[c] = std::countr_zero(one);
    for (int v = 0; v < 256; ++v) {
      if (parts[c][v] != static_cast<uint32_t>(v) << shifts[c]) return false;
    }
  }
  return true;
}

int mapStep(const int* map, int first, int end) {
  if (end <= first) return 0;
  // A single position has no neighbour to compare with and counts as step 1, which lets it take
  // the unzoomed loop.
  const int step = end - first > 1 ? map[first + 1] - map[first] : 1;
  if (step < 1) return 0;
  for (int i = first + 1; i < end; ++i) {
    // Columns 10, 12, 14 answer 2, while 3, 4, 6 answer 0 because one uneven gap rules out a fixed
    // stride.
    if (map[i] - map[i - 1] != step) return 0;
  }
  return step;
}

void packFused(const uint32_t (*parts)[256], const int* shifts, const unsigned char* const* lines,
               const int* map, int first, int end, int step, int count, int bytesPerPixel,
               unsigned char* out) {
  switch (bytesPerPixel) {
    case 4:
      fusedRow<4>(parts, shifts, lines, map, first, end, step, count, out);
      break;
    case 3:
      fusedRow<3>(parts, shifts, lines, map, first, end, step, count, out);
      break;
    // One-byte pixels must not come here, since this case writes two bytes for each position.
    // Renderer::canFuse keeps them out.
    default:
      fusedRow<2>(parts, shifts, lines, map, first, end, step, count, out);
  }
}

}  // namespace vorn
