// The 1024-byte header of an FFT image file: the package's own file of complex samples, rows of
// (first, second component) float pairs after the header, numbers in the writing host's order.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace vorn {

inline constexpr int kFFTHeadBytes = 1024;
inline constexpr char kFFTMagic[] = "FFT IMAGE FILE";

// FFT type codes: how far the data were transformed and in which form.
enum FFTType {
  kFFTInit = 0,
  kFFTSFRI,
  kFFTSFPP,
  kFFTFSRI,
  kFFTFSPP,
  kFFTSFRIX,
  kFFTSFRIY,
  kFFTSFPPX,
  kFFTSFPPY
};

struct FFTHead {
  char source[64] = {};  // source image name, zero-padded, unterminated when it fills all 64
  int32_t band = 0;      // 1-based band of the source, 0 for palette indices
  int32_t rows = 0;      // rows of the data (a power of two)
  int32_t columns = 0;   // columns of the data (a power of two)
  int32_t sourceRows = 0;
  int32_t sourceColumns = 0;
  int32_t type = kFFTInit;
  double count = 0;  // samples folded into the statistics
  double max1 = 0, min1 = 0, max2 = 0, min2 = 0;
  double mean1 = 0, mean2 = 0;
  double spread1 = 0, spread2 = 0;  // mean squares while written, standard deviations once finished
};

// The header of a file's first 1024 bytes, or none when they are short or lack the magic.
std::optional<FFTHead> decodeFFTHead(std::span<const uint8_t> bytes);
// The 1024 header bytes of head, magic included, the unused tail zero.
void encodeFFTHead(const FFTHead& head, std::span<uint8_t, kFFTHeadBytes> out);

}  // namespace vorn
