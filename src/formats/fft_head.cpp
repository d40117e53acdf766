// Encoding and decoding the 1024-byte header of an FFT image file, shared by the store's FFT format
// and the transform applications that write those files.
#include "formats/fft_head.h"

#include <cstring>

#include "core/bytes.h"

namespace vorn {

namespace {

// Translates between FFTHead and its bytes at fixed offsets, independent of struct padding. The
// decoder and encoder spell out the same layout separately: magic at 0, source name at 16, six
// 32-bit integers from 80, nine doubles from 104. A field moved in one must move in the other.
// Both use the host's byte order.
constexpr size_t kMagicBytes = sizeof kFFTMagic;  // with its terminating zero

}  // namespace

std::optional<FFTHead> decodeFFTHead(std::span<const uint8_t> bytes) {
  // Must come first: the comparison and the fixed offsets below rely on this length.
  if (bytes.size() < static_cast<size_t>(kFFTHeadBytes)) return std::nullopt;
  if (std::memcmp(bytes.data(), kFFTMagic, kMagicBytes) != 0) return std::nullopt;
  const ByteReader in(bytes, hostEndian());
  FFTHead head;
  std::memcpy(head.source, bytes.data() + 16, sizeof head.source);
  head.band = in.i32(80);
  head.rows = in.i32(84);
  head.columns = in.i32(88);
  head.sourceRows = in.i32(92);
  head.sourceColumns = in.i32(96);
  head.type = in.i32(100);
  head.count = in.f64(104);
  // Each maximum is stored before its minimum, the reverse of fillBand's parameters.
  head.max1 = in.f64(112);
  head.min1 = in.f64(120);
  head.max2 = in.f64(128);
  head.min2 = in.f64(136);
  head.mean1 = in.f64(144);
  head.mean2 = in.f64(152);
  head.spread1 = in.f64(160);
  head.spread2 = in.f64(168);
  return head;
}

void encodeFFTHead(const FFTHead& head, std::span<uint8_t, kFFTHeadBytes> out) {
  // Also clears the byte between the 15-byte magic and the name at 16.
  std::memset(out.data(), 0, out.size());
  std::memcpy(out.data(), kFFTMagic, kMagicBytes);
  std::memcpy(out.data() + 16, head.source, sizeof head.source);
  const Endian order = hostEndian();
  uint8_t* p = out.data();
  putField<int32_t>(p + 80, head.band, order);
  putField<int32_t>(p + 84, head.rows, order);
  putField<int32_t>(p + 88, head.columns, order);
  putField<int32_t>(p + 92, head.sourceRows, order);
  putField<int32_t>(p + 96, head.sourceColumns, order);
  putField<int32_t>(p + 100, head.type, order);
  // The array order is the file order: entry i lands at 104 + 8 * i, so spread2, entry 8, goes to
  // 168.
  const double doubles[] = {head.count, head.max1,  head.min1,    head.max2,   head.min2,
                            head.mean1, head.mean2, head.spread1, head.spread2};
  for (size_t i = 0; i < std::size(doubles); ++i) putField<double>(p + 104 + 8 * i, doubles[i], order);
}

}  // namespace vorn
