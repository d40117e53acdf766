// Helpers every format module shares: the plain defaults of a probed description, reading a
// file's first bytes, and the one check of claimed sizes and offsets after any probe.
#pragma once

#include <bit>
#include <cstdint>
#include <span>
#include <vector>

#include "vorn/image.h"

namespace vorn {

// Sets the fields most probes set alike: no window, grid map, unit pixels, no background.
// Path, palette, dataFd and volumes are left as they are.
void setPlainHead(ImageHead& head, int imageType, int pixelType, int bands);

// Up to n bytes from byte 0 of fd (fewer at the end of the file); the file position is untouched.
std::vector<uint8_t> readFirstBytes(int fd, size_t n);

// The bytes of one band-line of the description's pixel type, computed in 64 bits.
int64_t bandLineBytes(const ImageHead& head);

// The store's check of a probed description (checkHead) with the limits of the int fields:
// band-lines and rows of all bands within 31 bits, at most 32767 bands, 0 to 256 palette entries.
// The exported single-format probes, which run outside the chain, refuse what fails it.
bool plausibleHead(const ImageHead& head);

// Formats handled whole (GIF, JPEG, XBM) fill their line cache at once for the size the header
// claims: up to this many pixels a claim is believed, beyond it only when the file's data at the
// densest packing of the format's coding could hold the picture (claimBackedByFile). Legal
// large files pass; a short file claiming a vast canvas does not.
inline constexpr int64_t kBelievedWholePixels = int64_t{4096} * 4096;

// The host's byte order as the `swap` flags of the little-endian formats need it: 1 on a host
// that stores the most significant byte first.
constexpr int hostMsbFirst() {
  return std::endian::native == std::endian::big ? 1 : 0;
}

}  // namespace vorn

namespace vorn {

// Resets every band's statistics of an image whose pixels were replaced (another volume or page),
// so that the next request recomputes them.
void resetImageHists(RAMImage* image);

}  // namespace vorn
