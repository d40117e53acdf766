// Bit input over one video stream: a 64-bit window refilled from a byte source. Reading past
// the end is safe: the stream goes on as zero bytes up to a word boundary and then as repeated
// sequence end codes, and exhausted() tells afterwards that the real bytes ran out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vorn::mpeg {

// Supplies the bytes of an elementary video stream. read() answers 0 at the end; it may throw
// a DecodeError for a damaged packet layer.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual size_t read(uint8_t* out, size_t max) = 0;
};

class BitReader {
 public:
  // Starts reading source from its current position with an empty window.
  void attach(ByteSource* source);

  // The next n bits (0 to 32), not consumed.
  uint32_t show(int n) const { return n == 0 ? 0 : static_cast<uint32_t>(window_ >> (64 - n)); }
  void skip(int n) {
    if (n <= 0) return;
    window_ <<= n;
    bits_ -= n;
    if (bits_ <= 32) refill();
  }
  uint32_t get(int n) {
    const uint32_t value = show(n);
    skip(n);
    return value;
  }
  bool get1() { return get(1) != 0; }
  // Skips to the next byte boundary.
  void align() { skip(bits_ & 7); }
  // Byte-aligned and the next 24 bits are 0x000001.
  bool atStartCode() const { return (bits_ & 7) == 0 && show(24) == 1; }
  // The real bytes of the stream have all been loaded; what follows is padding.
  bool exhausted() const { return ended_; }

 private:
  void refill();
  uint8_t nextByte();
  void fetch();

  uint64_t window_ = 0;  // next stream bit in the most significant position
  int bits_ = 0;         // valid bits in the window; more than 32 between calls
  std::vector<uint8_t> buffer_;
  size_t pos_ = 0;
  size_t length_ = 0;
  uint64_t delivered_ = 0;  // bytes taken from the source, for the word padding
  uint32_t padIndex_ = 0;
  bool ended_ = false;
  ByteSource* source_ = nullptr;
};

}  // namespace vorn::mpeg
