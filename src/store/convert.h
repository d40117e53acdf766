// Sample conversion between the pixel types and floats, bytes and 16-bit values: one loop per
// pixel type, the type chosen once outside the loop. Casts saturate and NaN gives 0.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "store/convert_kernels.h"
#include "vorn/image.h"

namespace vorn {

// Rounds half up in double (floor(x + 0.5)) and saturates to T; NaN gives 0.
template <class T>
T roundSaturate(double x) {
  if (std::isnan(x)) return 0;
  const double r = std::floor(x + 0.5);
  constexpr double low = static_cast<double>(std::numeric_limits<T>::lowest());
  constexpr double high = static_cast<double>(std::numeric_limits<T>::max());
  if (r <= low) return std::numeric_limits<T>::lowest();
  if (r >= high) return std::numeric_limits<T>::max();
  return static_cast<T>(r);
}

// Truncates toward zero and saturates to int32; NaN gives 0.
inline int32_t truncSaturate(double x) {
  if (std::isnan(x)) return 0;
  if (x <= -2147483648.0) return std::numeric_limits<int32_t>::lowest();
  if (x >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(x);
}

template <class T>
inline T loadSample(const uint8_t* line, int p) {
  T v;
  std::memcpy(&v, line + static_cast<size_t>(p) * sizeof(T), sizeof(T));
  return v;
}
template <class T>
inline void storeSample(uint8_t* line, int p, T v) {
  std::memcpy(line + static_cast<size_t>(p) * sizeof(T), &v, sizeof(T));
}

// Packed 1-bit and 4-bit samples in the image's bit and nibble order (`swap`).
inline int loadBit(const uint8_t* line, int p, int swap) {
  const int bit = swap ? 7 - (p & 7) : (p & 7);
  return (line[p >> 3] >> bit) & 1;
}
inline void storeBit(uint8_t* line, int p, int swap, int v) {
  const int bit = swap ? 7 - (p & 7) : (p & 7);
  line[p >> 3] = static_cast<uint8_t>((line[p >> 3] & ~(1 << bit)) | ((v & 1) << bit));
}
inline bool highNibble(int p, int swap) {
  return ((p & 1) == 0) == (swap != 0);
}
inline int loadNibble(const uint8_t* line, int p, int swap) {
  const uint8_t byte = line[p >> 1];
  return highNibble(p, swap) ? byte >> 4 : byte & 0x0F;
}
inline void storeNibble(uint8_t* line, int p, int swap, int v) {
  uint8_t& byte = line[p >> 1];
  byte = highNibble(p, swap) ? static_cast<uint8_t>((byte & 0x0F) | ((v & 0x0F) << 4))
                             : static_cast<uint8_t>((byte & 0xF0) | (v & 0x0F));
}

// Samples [from, to) of a band-line, converted. Out receives to − from values.
void samplesToFloat(int pixelType, int swap, const uint8_t* line, int from, int to, float* out, int stride);
void samplesToByte(int pixelType, int swap, const uint8_t* line, int from, int to, uint8_t* out, int stride);
// Stores count values at columns from, from + 1, ... of a band-line.
void floatsToSamples(int pixelType, int swap, const float* in, int from, int count, uint8_t* line);
void bytesToSamples(int pixelType, int swap, const uint8_t* in, int from, int count, uint8_t* line);
void ushortsToSamples(int pixelType, int swap, const uint16_t* in, int from, int count, uint8_t* line);

// Copies count samples of a band-line of one image into a band-line of another of the same
// pixel type as the cache holds them, without conversion (byte-aligned pixel types only, host
// order), clipped as the get and put functions are: outside the source reads 0, outside the
// target nothing is written. Where both band-lines lie inside their images the samples go from
// slot to slot, else through buffer (count samples, aligned for their width); an image may be
// its own source.
void copySampleBILData(RAMImage* to, int toLine, int toStart, int toBand, RAMImage* from, int fromLine,
                       int fromStart, int fromBand, int count, void* buffer);

// Copies every row of `from` into `to` as the files hold them, when both images are files of
// the same size, pixel type and bands whose rows hold the same bytes (pixel-interleaved rows
// of whole-byte samples without padding, in one byte order) and the copy gives exactly what
// copying every band-line with copySampleBILData would: what `to` holds in its cache is
// dropped and its file written, `from` is read as a band-line read would see it. False, with
// nothing done, otherwise.
bool copyImageRows(RAMImage* to, RAMImage* from);

// Replaces samples [start, start + count) of a BYTE band-line in the cache by table[sample] and
// marks them changed, clipped as the put functions are; other pixel types are left alone. A found
// line is the table's own (fitByteLine) and is applied instead of the lookups.
void mapByteBILData(RAMImage* image, int line, int start, int count, int band, const uint8_t* table,
                    const ByteLine& tableLine);

// While one lives, the image is read in one pass that takes each band-line once and holds no
// other line while it asks for the next: a sequential read may then fill every slot of its band
// but the line before, where it otherwise keeps half of them behind for readers of several lines.
// What the cache holds and writes back stays as the slot rule and the changed bits make it.
class SinglePass {
 public:
  explicit SinglePass(RAMImage* image);
  ~SinglePass();
  SinglePass(const SinglePass&) = delete;
  SinglePass& operator=(const SinglePass&) = delete;

 private:
  RAMImage* image_;
};

// The band-line's FLOAT samples in the cache where a caller may change them in place: columns
// [start, start + count) of a FLOAT band-line (the cache holds them in host order) that lies
// wholly inside the image; null otherwise, or when the line cannot be read. A caller that
// changes them marks them with updateRAMImageLine.
float* floatBILSlot(RAMImage* image, int line, int start, int count, int band);

}  // namespace vorn
