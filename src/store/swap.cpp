// Byte swapping and (de)interleaving of samples, the loops of the line cache's layouts.
#include "store/swap.h"

#include <algorithm>
#include <cstring>

#include "store/convert_kernels.h"
#include "vorn/image.h"

namespace vorn {

namespace {

// Moves samples between pixel-interleaved rows and separate band-lines, and reverses sample bytes
// in place. The whole-row functions choose a path for each row: one copy for a single band, a
// three-band kernel when the lines, sample size and addresses allow it, and otherwise blocks of
// columns passed to the per-band functions. Those turn the run-time size into a template argument,
// so each loop copies a fixed number of bytes. The functions here keep no state and allocate
// nothing: the caller provides buffers large enough for the columns, bands and size it passes.
template <int Size>
void swapLoop(uint8_t* data, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    uint8_t* p = data + i * Size;
    // The two indices meet in the middle: size 4 swaps bytes 0 and 3, then 1 and 2, so a second
    // call restores the sample.
    for (int a = 0, b = Size - 1; a < b; ++a, --b) {
      const uint8_t keep = p[a];
      p[a] = p[b];
      p[b] = keep;
    }
  }
}

template <int Size>
void deinterleaveLoop(const uint8_t* row, int bands, int band, int columns, uint8_t* out) {
  const size_t stride = static_cast<size_t>(bands) * Size;
  const uint8_t* in = row + static_cast<size_t>(band) * Size;
  // memcpy asks no alignment of either side, so this loop also serves odd addresses. With 3 bands,
  // band 1 and Size 2, the stride is 6 and sample 2 goes from row byte 2 + 12 = 14 to out byte 4.
  for (int j = 0; j < columns; ++j) std::memcpy(out + static_cast<size_t>(j) * Size, in + j * stride, Size);
}

template <int Size>
void interleaveLoop(const uint8_t* in, int bands, int band, int columns, uint8_t* row) {
  const size_t stride = static_cast<size_t>(bands) * Size;
  uint8_t* out = row + static_cast<size_t>(band) * Size;
  // Writes only this band's samples; those of the other bands in the row stay as they were, so a
  // row can be filled one band at a time.
  for (int j = 0; j < columns; ++j) std::memcpy(out + j * stride, in + static_cast<size_t>(j) * Size, Size);
}

// Rows and band-lines of 16-bit samples start on even addresses wherever the cache and its row
// buffers hold them; the kernels take them as such, and anything else takes the plain loop.
template <class P>
bool evenAddresses(const uint8_t* row, P* const* lines) {
  // An odd address has its lowest bit set, and the OR keeps that bit from any of the four. Reads
  // three entries of lines, so call it only for three bands.
  return ((reinterpret_cast<uintptr_t>(row) | reinterpret_cast<uintptr_t>(lines[0]) |
           reinterpret_cast<uintptr_t>(lines[1]) | reinterpret_cast<uintptr_t>(lines[2])) &
          1) == 0;
}
uint16_t* asShorts(uint8_t* p) {
  return reinterpret_cast<uint16_t*>(p);
}
const uint16_t* asShorts(const uint8_t* p) {
  return reinterpret_cast<const uint16_t*>(p);
}

}  // namespace

int sampleBytes(int pixelType) {
  switch (pixelType) {
    case PIXEL_BYTE:
    case PIXEL_SBYTE:
      return 1;
    case PIXEL_SHORT:
    case PIXEL_USHORT:
      return 2;
    case PIXEL_LONG:
    case PIXEL_FLOAT:
    case PIXEL_ULONG:
      return 4;
    default:
      return 0;
  }
}

void swapSamples(uint8_t* data, size_t count, int size) {
  if (size == 2) swapLoop<2>(data, count);
  if (size == 4) swapLoop<4>(data, count);
}

void deinterleave(const uint8_t* row, int bands, int band, int columns, int size, uint8_t* out) {
  switch (size) {
    case 1:
      deinterleaveLoop<1>(row, bands, band, columns, out);
      break;
    case 2:
      deinterleaveLoop<2>(row, bands, band, columns, out);
      break;
    case 4:
      deinterleaveLoop<4>(row, bands, band, columns, out);
      break;
    default:
      break;
  }
}

void interleave(const uint8_t* in, int bands, int band, int columns, int size, uint8_t* row) {
  switch (size) {
    case 1:
      interleaveLoop<1>(in, bands, band, columns, row);
      break;
    case 2:
      interleaveLoop<2>(in, bands, band, columns, row);
      break;
    case 4:
      interleaveLoop<4>(in, bands, band, columns, row);
      break;
    default:
      break;
  }
}

void deinterleaveRow(const uint8_t* row, int bands, int columns, int size, uint8_t* const* outs) {
  if (bands == 1) {
    if (outs[0] != nullptr) std::memcpy(outs[0], row, static_cast<size_t>(columns) * size);
    return;
  }
  // The kernels get all three lines at once, so a single null line sends the row to the block
  // loop, which can skip it.
  if (bands == 3 && outs[0] != nullptr && outs[1] != nullptr && outs[2] != nullptr) {
    if (size == 1) {
      splitThreeBytes(row, columns, outs);
      return;
    }
    if (size == 2 && evenAddresses(row, outs)) {
      uint16_t* const shorts[] = {asShorts(outs[0]), asShorts(outs[1]), asShorts(outs[2])};
      splitThreeShorts(asShorts(row), columns, shorts);
      return;
    }
  }
  constexpr int kBlock = 512;
  const size_t pixel = static_cast<size_t>(bands) * size;
  // 1000 columns give blocks of 512 and 488. Offsets differ on the two sides: with 4 bands of 2
  // bytes, the second block starts at row byte 4096 but at byte 1024 of each band-line.
  for (int j0 = 0; j0 < columns; j0 += kBlock) {
    const int n = std::min(kBlock, columns - j0);
    for (int band = 0; band < bands; ++band) {
      if (outs[band] != nullptr) deinterleave(row + j0 * pixel, bands, band, n, size, outs[band] + j0 * size);
    }
  }
}

void interleaveRow(const uint8_t* const* ins, int bands, int columns, int size, uint8_t* row) {
  if (bands == 1) {
    if (ins[0] != nullptr) std::memcpy(row, ins[0], static_cast<size_t>(columns) * size);
    return;
  }
  if (bands == 3 && ins[0] != nullptr && ins[1] != nullptr && ins[2] != nullptr) {
    if (size == 1) {
      joinThreeBytes(ins, columns, row);
      return;
    }
    if (size == 2 && evenAddresses(row, ins)) {
      const uint16_t* const shorts[] = {asShorts(ins[0]), asShorts(ins[1]), asShorts(ins[2])};
      joinThreeShorts(shorts, columns, asShorts(row));
      return;
    }
  }
  constexpr int kBlock = 512;
  const size_t pixel = static_cast<size_t>(bands) * size;
  for (int j0 = 0; j0 < columns; j0 += kBlock) {
    const int n = std::min(kBlock, columns - j0);
    for (int band = 0; band < bands; ++band) {
      // A null line leaves its band's samples in the row untouched rather than clearing them.
      if (ins[band] != nullptr) interleave(ins[band] + j0 * size, bands, band, n, size, row + j0 * pixel);
    }
  }
}

}  // namespace vorn

extern "C" VORN_EXPORT void pixelByteSwap(int pixelType, int columns, unsigned char* line) {
  const int size = vorn::sampleBytes(pixelType);
  // Types of size 0 or 1 have nothing to reverse. The columns test must come before the cast,
  // which would turn a negative count into a huge one.
  if (size > 1 && columns > 0) vorn::swapSamples(line, static_cast<size_t>(columns), size);
}
