// Pixel-interleaved views of several bands: single pixels, strided reads of a band list and
// interleaved writers, all through the band-line functions.
#include <algorithm>
#include <vector>

#include "core/console.h"
#include "store/cache.h"
#include "vorn/export.h"

using namespace vorn;

namespace {

// Writes band `band` from every nb-th value of data (offset `first`); answers the samples written.
template <class T, class Put>
int putStrided(RAMImage* image, int line, int start, int count, int band, const T* data, int nb, int first,
               std::vector<T>& work, Put put) {
  // With nb 3 and first 1 this gathers data[1], data[4], data[7] and so on. The product is formed
  // as size_t so that long interleaved lines do not overflow int.
  for (int j = 0; j < count; ++j) work[j] = data[first + static_cast<size_t>(j) * nb];
  return put(image, line, start, count, band, work.data());
}

// Writes band bandOf(i) from the values i, i + nb, i + 2 nb, ... for i below nb, skipping
// bands the image lacks; answers the samples of the last band written.
template <class T, class Put, class BandOf>
int putEachBand(RAMImage* image, int line, int start, int count, int nb, const T* data, const char* message,
                Put put, BandOf bandOf) {
  if (count <= 0 || nb <= 0 || data == nullptr) return 0;
  // One work line serves all the bands; it is allocated before the first put, so a refused
  // allocation leaves the image unchanged.
  std::vector<T> work;
  const bool allocated = cBoundary(false, [&] {
    work.resize(static_cast<size_t>(count));
    return true;
  });
  if (!allocated) {
    printError("%s", message);  // the writer's own words for a refused allocation
    return 0;
  }
  int written = 0;
  for (int i = 0; i < nb; ++i) {
    const int band = bandOf(i);
    // A skipped band still occupies its place in data. With bands numbered from -1 and nb 3, value
    // 0 of each pixel is passed over and values 1 and 2 go to bands 0 and 1.
    if (band < 0 || band >= image->imageHead.bands) continue;
    // The count is replaced, not summed, so three bands of 50 samples answer 50.
    written = putStrided(image, line, start, count, band, data, nb, i, work, put);
  }
  return written;
}

template <class T, class Put>
int putBands(RAMImage* image, int firstBand, int nb, int line, int start, int count, const T* data,
             const char* message, Put put) {
  return putEachBand(image, line, start, count, nb, data, message, put, [&](int i) { return firstBand + i; });
}

template <class T, class Put>
int writeBands(RAMImage* image, int line, int start, int count, int nb, const int* bandList, const T* data,
               const char* message, Put put) {
  return putEachBand(image, line, start, count, nb, data, message, put,
                     [&](int i) { return bandAt(bandList, i); });
}

template <class T, class Read>
T* readBands(RAMImage* image, int line, int start, int size, int step, int count, const int* bandList, T* out,
             bool wrapBands, Read read) {
  // size counts image columns, not output pixels. Each band yields size / step values, rounded up,
  // so out needs that number times count elements.
  if (out == nullptr || size <= 0 || count <= 0) return out;
  if (step < 1) step = 1;
  // A failed allocation is thrown to the exported callers, whose cBoundary then returns out before
  // anything has been stored in it.
  std::vector<T> work(static_cast<size_t>(size));
  for (int i = 0; i < count; ++i) {
    int band = bandAt(bandList, i);
    // Only band numbers made up for a missing list are wrapped: in a three-band image 3 becomes 0,
    // and a one-band image repeats its band. Listed bands go to the reader as they are.
    if (bandList == nullptr && wrapBands) band %= image->imageHead.bands;
    read(image, line, start, size, band, work.data());
    // With size 10 and step 4, q runs over 0, 1 and 2 and picks columns 0, 4 and 8. The 64-bit
    // product keeps the test right when step is large.
    for (int q = 0; static_cast<int64_t>(q) * step < size; ++q) {
      // Pixel q starts at q * count, and the band's place in the list, not its number, fixes the
      // position within the pixel.
      out[static_cast<size_t>(q) * count + i] = work[static_cast<size_t>(q) * step];
    }
  }
  return out;
}

}  // namespace

extern "C" {

// Fills one float per band, so out must hold as many as the image has bands; a pixel outside the
// image gives zeros.
VORN_EXPORT float* getFloatBIPData(RAMImage* image, int line, int column, float* out) {
  for (int band = 0; band < image->imageHead.bands; ++band)
    getFloatBILData(image, line, column, 1, band, out + band);
  return out;
}

// The column comes before the line here, the reverse of the band-line functions. A position
// outside the image answers 0, which cannot be told from a stored 0.
VORN_EXPORT float getFloatPixelValue(RAMImage* image, int column, int line, int band) {
  float value = 0;
  getFloatBILData(image, line, column, 1, band, &value);
  return value;
}

// Bands are not wrapped here, so in an image without a palette a band number past the last gives
// zeros, where readByteBIPData without a list starts again from band 0.
VORN_EXPORT float* readFloatBIPData(RAMImage* image, int line, int start, int size, int step, int count,
                                    int* bandList, float* out) {
  // The band-line readers report nothing: what cannot be read stays as the caller had it.
  return cBoundary(out, [&] {
    return readBands(image, line, start, size, step, count, bandList, out, false, readFloatBILData);
  });
}

VORN_EXPORT unsigned char* readByteBIPData(RAMImage* image, int line, int start, int size, int step,
                                           int count, int* bandList, unsigned char* out) {
  // As readFloatBIPData.
  return cBoundary(out, [&] {
    return readBands(image, line, start, size, step, count, bandList, out, true, readByteBILData);
  });
}

// Value i of each pixel goes to band firstBand + i; bands that fall outside the image are skipped.
VORN_EXPORT int putFloatBIPData(RAMImage* image, int firstBand, int nb, int line, int start, int count,
                                const float* data) {
  return putBands(image, firstBand, nb, line, start, count, data, "Malloc error in putFloatBIPData.\n",
                  putFloatBILData);
}

VORN_EXPORT int putByteBIPData(RAMImage* image, int firstBand, int nb, int line, int start, int count,
                               const unsigned char* data) {
  return putBands(image, firstBand, nb, line, start, count, data, "Malloc error in putByteBIPData.\n",
                  putByteBILData);
}

// Here bandList chooses the target of each value. If it names a band twice, the later value
// overwrites the earlier, as the bands are written in list order.
VORN_EXPORT int writeFloatBIPData(RAMImage* image, int line, int start, int count, int nb, int* bandList,
                                  const float* data) {
  return writeBands(image, line, start, count, nb, bandList, data, "Malloc error in writeFloatBIPData.\n",
                    putFloatBILData);
}

VORN_EXPORT int writeByteBIPData(RAMImage* image, int line, int start, int count, int nb, int* bandList,
                                 const unsigned char* data) {
  return writeBands(image, line, start, count, nb, bandList, data, "Malloc error in writeByteBIPData.\n",
                    putByteBILData);
}

}  // extern "C"
