// Band-line readers and writers: convert between the image's samples and floats, bytes or 16-bit
// values, clip to the image (outside reads 0, nothing is written) and mark what they change.
#include <algorithm>
#include <cstring>
#include <vector>

#include "store/cache.h"
#include "store/convert.h"
#include "store/convert_kernels.h"
#include "store/swap.h"
#include "vorn/export.h"

using namespace vorn;

namespace {

// Only line and band are tested here; each caller clips or checks the columns itself.
bool inImage(const RAMImage* image, int line, int band) {
  const ImageHead& desc = image->imageHead;
  return image != nullptr && line >= 0 && line < desc.rows && band >= 0 && band < desc.bands;
}

// Reads count outputs from column start, zero outside the line; Convert(line, from, to, out, stride).
template <class T, class Convert>
T* readBandLine(RAMImage* image, int line, int start, int count, int band, T* out, int stride,
                Convert convert) {
  if (out == nullptr || count <= 0) return out;
  // A stride of 0 would pile the outputs onto out[0], and a negative one would turn into a huge
  // offset in the size_t products below, so both become 1.
  if (stride < 1) stride = 1;
  const int columns = image->imageHead.columns;
  const uint8_t* samples = inImage(image, line, band) ? image->getLine(image, line, band, 1) : nullptr;
  // Outputs before column 0, past the line and of an unreadable line are zero.
  const int64_t end = static_cast<int64_t>(start) + count;
  // With 100 columns, start -3 and count 8 give from 0, to 5 and before 3: three zeros, then five
  // samples. Start 98 and count 5 give from 98, to 100 and before 0: two samples, then three
  // zeros.
  const int from = static_cast<int>(std::clamp<int64_t>(start, 0, columns));
  // Without samples the range is made empty, so convert is not called and the two zero loops cover
  // the whole output.
  const int to = samples == nullptr ? from : static_cast<int>(std::clamp<int64_t>(end, from, columns));
  // The clamp covers a start past the line, where the difference is negative, and a request that
  // ends before column 0, where it exceeds count: start -10 and count 4 give 4, which keeps the
  // zeros inside out.
  const int before = static_cast<int>(std::clamp<int64_t>(from - static_cast<int64_t>(start), 0, count));
  for (int q = 0; q < before; ++q) out[static_cast<size_t>(q) * stride] = 0;
  if (to > from) convert(samples, from, to, out + static_cast<size_t>(before) * stride, stride);
  for (int q = before + (to - from); q < count; ++q) out[static_cast<size_t>(q) * stride] = 0;
  return out;
}

// Writes count values from column start; values outside the line are dropped.
template <class T, class Convert>
int writeBandLine(RAMImage* image, int line, int start, int count, int band, const T* values,
                  Convert convert) {
  if (values == nullptr || count <= 0 || !inImage(image, line, band)) return 0;
  const int columns = image->imageHead.columns;
  int skip = 0;
  // Values left of column 0 are skipped in the input too, so the others keep their columns: start
  // -3 passes over three values and puts the fourth at column 0.
  if (start < 0) {
    skip = static_cast<int>(std::min<int64_t>(-static_cast<int64_t>(start), count));
    start = 0;
  }
  // Start 98 and count 5 on 100 columns leave 2. A start at or past column 100 leaves zero or
  // less, and the write ends before a slot is claimed.
  const int n = static_cast<int>(std::min<int64_t>(count - skip, static_cast<int64_t>(columns) - start));
  if (n <= 0) return 0;
  // A put of the whole band-line need not read it first.
  const int read = start == 0 && n >= columns ? 0 : 1;
  // A slot taken without reading can still hold its previous line's pixels, and write-back takes
  // the whole band-line. A partial put must therefore read first, or those pixels would be stored
  // around the new values.
  uint8_t* samples = image->getLine(image, line, band, read);
  if (samples == nullptr) return 0;
  convert(values + skip, start, n, samples);
  // Without this mark the new samples would be lost when the slot is reused, since evictSlot
  // writes back changed slots only.
  updateRAMImageLine(image, line, start, n, band);
  return n;
}

// Calls fn with a sample type of the pixel type's width (none for packed and unknown types).
template <class Fn>
void withSampleType(int pixelType, Fn&& fn) {
  // The value handed to fn only carries its type. When no width matches, fn is not called, so a
  // raw get leaves its output untouched and a raw put writes nothing.
  switch (sampleBytes(pixelType)) {
    case 1:
      fn(uint8_t{});
      break;
    case 2:
      fn(uint16_t{});
      break;
    case 4:
      fn(uint32_t{});
      break;
    default:
      break;
  }
}

// A band-line's samples as the cache holds them, clipped as the get and put functions are.
void getSampleBILData(RAMImage* image, int line, int start, int count, int band, void* out) {
  // Samples move bit for bit, so any four-byte type travels as uint32_t. The fixed stride of 1 is
  // what lets a single memcpy serve the run.
  withSampleType(image->imageHead.pixelType, [&](auto sample) {
    using T = decltype(sample);
    readBandLine(image, line, start, count, band, static_cast<T*>(out), 1,
                 [](const uint8_t* s, int from, int to, T* o, int) {
                   std::memcpy(o, s + static_cast<size_t>(from) * sizeof(T), (to - from) * sizeof(T));
                 });
  });
}

void putSampleBILData(RAMImage* image, int line, int start, int count, int band, const void* samples) {
  withSampleType(image->imageHead.pixelType, [&](auto sample) {
    using T = decltype(sample);
    writeBandLine(image, line, start, count, band, static_cast<const T*>(samples),
                  [](const T* v, int from, int n, uint8_t* s) {
                    std::memcpy(s + static_cast<size_t>(from) * sizeof(T), v, n * sizeof(T));
                  });
  });
}

// Component numbers wrap, so index 4 selects component 1. Callers must deal with negative indices
// first, because the remainder would be negative as well.
int paletteComponent(int index) {
  return index % 3;
}

}  // namespace

namespace vorn {

// Copies raw samples without conversion, either between cache slots or through buffer, which needs
// room for count samples. On the buffered path, columns the source lacks are written to the target
// as zeros, while columns the target lacks are dropped.
void copySampleBILData(RAMImage* to, int toLine, int toStart, int toBand, RAMImage* from, int fromLine,
                       int fromStart, int fromBand, int count, void* buffer) {
  const int size = sampleBytes(from->imageHead.pixelType);
  // The direct path does not clip, so the run must lie wholly inside the line. Comparing getLine
  // restricts it to images served by getRAMImageLine, whose pointers lead into the cache's slots.
  auto inside = [count](const RAMImage* image, int line, int start, int band) {
    return inImage(image, line, band) && start >= 0 &&
           static_cast<int64_t>(start) + count <= image->imageHead.columns &&
           image->getLine == getRAMImageLine;
  };
  // Slot to slot where both band-lines lie in the cache's own slots: the target's fill never
  // touches the source's slots.
  if (from != to && count > 0 && size > 0 && to->imageHead.pixelType == from->imageHead.pixelType &&
      inside(from, fromLine, fromStart, fromBand) && inside(to, toLine, toStart, toBand)) {
    const uint8_t* source = from->getLine(from, fromLine, fromBand, 1);
    const bool whole = toStart == 0 && count == to->imageHead.columns;
    uint8_t* target = source == nullptr ? nullptr : to->getLine(to, toLine, toBand, whole ? 0 : 1);
    if (target != nullptr) {
      std::memcpy(target + static_cast<size_t>(toStart) * size,
                  source + static_cast<size_t>(fromStart) * size, static_cast<size_t>(count) * size);
      updateRAMImageLine(to, toLine, toStart, count, toBand);
      return;
    }
  }
  // Taking all samples out before putting any back also makes copies within one image work, even
  // when the runs overlap or both lines share a slot.
  getSampleBILData(from, fromLine, fromStart, count, fromBand, buffer);
  putSampleBILData(to, toLine, toStart, count, toBand, buffer);
}

void mapByteBILData(RAMImage* image, int line, int start, int count, int band, const uint8_t* table,
                    const ByteLine& tableLine) {
  if (image->imageHead.pixelType != PIXEL_BYTE || count <= 0 || !inImage(image, line, band)) return;
  const int64_t from = std::max(start, 0);
  const int64_t to = std::min<int64_t>(static_cast<int64_t>(start) + count, image->imageHead.columns);
  if (to <= from) return;
  // The line is read even when all of it is mapped, because each new byte is computed from the old
  // one.
  uint8_t* samples = image->getLine(image, line, band, 1);
  if (samples == nullptr) return;
  // fitByteLine accepts a line only if it reproduces all 256 entries, so both branches give the
  // same bytes provided tableLine was fitted to this very table.
  if (tableLine.found()) {
    mapBytesOnLine(samples + from, static_cast<size_t>(to - from), tableLine);
  } else {
    mapBytes(samples + from, static_cast<size_t>(to - from), table);
  }
  updateRAMImageLine(image, line, static_cast<int>(from), static_cast<int>(to - from), band);
}

// While such an object lives, runLimit lets a sequential read fill all but one of the lines per
// band instead of half: up to 15 of 16 rather than 8. Counting, instead of setting a flag, lets
// passes nest.
SinglePass::SinglePass(RAMImage* image) : image_(image) {
  if (image_ != nullptr) ++recordOf(image_).singlePasses;
}

// The record is looked up again here, so the image must outlive this object.
SinglePass::~SinglePass() {
  if (image_ != nullptr) --recordOf(image_).singlePasses;
}

// Gives direct access to the floats in the line's slot. The pointer is good only until another
// line takes the slot, and a caller that writes through it must call updateRAMImageLine itself, as
// nothing is marked here.
float* floatBILSlot(RAMImage* image, int line, int start, int count, int band) {
  const ImageHead& desc = image->imageHead;
  // A bare pointer cannot supply zeros for missing columns, so a run that leaves the line at
  // either end is refused instead of clipped.
  if (desc.pixelType != PIXEL_FLOAT || !inImage(image, line, band) || start < 0 || count <= 0 ||
      static_cast<int64_t>(start) + count > desc.columns) {
    return nullptr;
  }
  uint8_t* samples = image->getLine(image, line, band, 1);
  if (samples == nullptr || reinterpret_cast<uintptr_t>(samples) % alignof(float) != 0) return nullptr;
  return reinterpret_cast<float*>(samples) + start;
}

}  // namespace vorn

extern "C" {

// Outputs stand stride elements apart: count 4 and stride 3 fill out[0], out[3], out[6] and
// out[9].
VORN_EXPORT float* getFloatBILDataEx(RAMImage* image, int line, int start, int count, int band, float* out,
                                     int stride) {
  const ImageHead& desc = image->imageHead;
  return readBandLine(image, line, start, count, band, out, stride,
                      [&](const uint8_t* s, int from, int to, float* o, int step) {
                        samplesToFloat(desc.pixelType, desc.swap, s, from, to, o, step);
                      });
}

VORN_EXPORT float* getFloatBILData(RAMImage* image, int line, int start, int count, int band, float* out) {
  return getFloatBILDataEx(image, line, start, count, band, out, 1);
}

VORN_EXPORT unsigned char* getByteBILDataEx(RAMImage* image, int line, int start, int count, int band,
                                            unsigned char* out, int stride) {
  const ImageHead& desc = image->imageHead;
  return readBandLine(image, line, start, count, band, out, stride,
                      [&](const uint8_t* s, int from, int to, uint8_t* o, int step) {
                        samplesToByte(desc.pixelType, desc.swap, s, from, to, o, step);
                      });
}

VORN_EXPORT unsigned char* getByteBILData(RAMImage* image, int line, int start, int count, int band,
                                          unsigned char* out) {
  return getByteBILDataEx(image, line, start, count, band, out, 1);
}

// Without a palette, index is a band number. With one, band 0 holds palette indices and index
// picks the colour component, or the bare palette index when negative. Columns outside the line
// read as palette index 0 and so take that entry's colour.
VORN_EXPORT float* readFloatBILData(RAMImage* image, int line, int start, int count, int index, float* out) {
  if (image->imageHead.paletteSize <= 0) return getFloatBILData(image, line, start, count, index, out);
  if (out == nullptr || count <= 0) return out;
  // The band-line readers report nothing: indices that cannot be read give zero colours.
  const bool read = cBoundary(false, [&] {
    // The allocation can throw, and cBoundary turns that into false, so no exception leaves this C
    // function.
    std::vector<uint8_t> indices(static_cast<size_t>(count));
    getByteBILData(image, line, start, count, 0, indices.data());
    for (int j = 0; j < count; ++j) {
      out[j] = index < 0 ? indices[j] : image->imageHead.palette[indices[j]][paletteComponent(index)];
    }
    return true;
  });
  if (!read) std::fill(out, out + count, 0.0f);
  return out;
}

VORN_EXPORT unsigned char* readByteBILData(RAMImage* image, int line, int start, int count, int index,
                                           unsigned char* out) {
  if (image->imageHead.paletteSize <= 0) return getByteBILData(image, line, start, count, index, out);
  if (out == nullptr || count <= 0) return out;
  // The palette indices fit in out itself, so this version needs no work array; each one is read
  // before its colour replaces it.
  getByteBILData(image, line, start, count, 0, out);
  if (index >= 0) {
    for (int j = 0; j < count; ++j) out[j] = image->imageHead.palette[out[j]][paletteComponent(index)];
  }
  return out;
}

// Returns how many values were stored after clipping. A result of 0 stands alike for a null array,
// a run outside the image and a line that could not be had.
VORN_EXPORT int putFloatBILData(RAMImage* image, int line, int start, int count, int band,
                                const float* values) {
  const ImageHead& desc = image->imageHead;
  return writeBandLine(image, line, start, count, band, values,
                       [&](const float* v, int from, int n, uint8_t* s) {
                         floatsToSamples(desc.pixelType, desc.swap, v, from, n, s);
                       });
}

VORN_EXPORT int putByteBILData(RAMImage* image, int line, int start, int count, int band,
                               const unsigned char* bytes) {
  const ImageHead& desc = image->imageHead;
  return writeBandLine(image, line, start, count, band, bytes,
                       [&](const uint8_t* v, int from, int n, uint8_t* s) {
                         bytesToSamples(desc.pixelType, desc.swap, v, from, n, s);
                       });
}

VORN_EXPORT int putUSHORTBILData(RAMImage* image, int line, int start, int count, int band,
                                 const unsigned short* values) {
  const ImageHead& desc = image->imageHead;
  return writeBandLine(image, line, start, count, band, values,
                       [&](const uint16_t* v, int from, int n, uint8_t* s) {
                         ushortsToSamples(desc.pixelType, desc.swap, v, from, n, s);
                       });
}

// Writes a cached band-line back if it has changed and returns its slot. It takes no pixels and
// loads nothing: a line that is no longer cached gives null.
VORN_EXPORT unsigned char* putRAMImageLine(RAMImage* image, int line, int band) {
  if (!inImage(image, line, band) || image->slots == 0) return nullptr;
  const int s = image->imageHead.imageType == IMG_MBSQ ? band * image->imageHead.rows + line
                                                       : slotOf(image, line, band);
  if (image->slotTags[s] != tagOf(image, line, band) && image->imageHead.imageType != IMG_MBSQ)
    return nullptr;
  if (isDirty(image, s)) image->flushLine(image, s);
  return slotAddress(image, s);
}

}  // extern "C"
