// Bit input over one video stream: a 64-bit window refilled from a byte source. Reading past
// the end is safe: the stream goes on as zero bytes up to a word boundary and then as repeated
// sequence end codes, and exhausted() tells afterwards that the real bytes ran out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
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
  BitReader();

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
  // skip(n) for loops that read a code a step: the window is topped up after every code without
  // a test of how many bits are left, so that no refill branch can be mispredicted (only the end
  // of the buffer is tested, which is rare). The bits below the valid ones then hold the stream's
  // next bits rather than zeros; every later refill writes those same bits there again.
  void skipAndFill(int n) {
    window_ <<= n;
    bits_ -= n;
    if (end_ - next_ < 8) [[unlikely]] {
      if (bits_ <= 32) refill();
      return;
    }
    uint64_t v;
    std::memcpy(&v, next_, 8);
    window_ |= __builtin_bswap64(v) >> bits_;  // 1 <= bits_ <= 63 after a code of n >= 1 bits
    const int64_t take = (63 - bits_) >> 3;
    next_ += take;
    bits_ += 8 * take;
  }
  uint32_t get(int n) {
    const uint32_t value = show(n);
    skip(n);
    return value;
  }
  bool get1() { return get(1) != 0; }
  // Skips to the next byte boundary.
  void align() { skip(static_cast<int>(bits_ & 7)); }
  // Byte-aligned and the next 24 bits are 0x000001.
  bool atStartCode() const { return (bits_ & 7) == 0 && show(24) == 1; }
  // The real bytes of the stream have all been loaded; what follows is padding.
  bool exhausted() const;

  // A reader at this one's position for a loop that reads many codes: held in a local, its
  // window stays in registers, where a reader reached through a pointer goes to memory at every
  // code. Nothing else may read this reader until resume() takes the position back.
  BitReader borrow() const { return BitReader(*this, Borrowed{}); }
  void resume(const BitReader& borrowed) {
    window_ = borrowed.window_;
    bits_ = borrowed.bits_;
    next_ = borrowed.next_;
    end_ = borrowed.end_;
  }

 private:
  struct Position {
    uint64_t window;
    int64_t bits;
    const uint8_t* next;
    const uint8_t* end;
  };
  // The buffer and the source behind the window, shared by a reader and its borrowed copies.
  struct Feed {
    std::vector<uint8_t> buffer;
    uint64_t delivered = 0;  // bytes taken from the source, for the word padding
    uint32_t padIndex = 0;
    bool ended = false;
    ByteSource* source = nullptr;

    void fetch(Position& p);
    uint8_t nextByte(Position& p);
  };
  struct Borrowed {};

  BitReader(const BitReader& home, Borrowed)
      : window_(home.window_), bits_(home.bits_), next_(home.next_), end_(home.end_), feed_(home.feed_) {}

  // Inline: it runs every few codes. Whole bytes from one 8-byte load while the buffer holds
  // them; the bits below the valid ones are always zero.
  void refill() {
    if (end_ - next_ < 8) {
      // By value, so that the reader's address does not escape the loops it is read in.
      const Position p = refillBytewise({window_, bits_, next_, end_}, *feed_);
      window_ = p.window;
      bits_ = p.bits;
      next_ = p.next;
      end_ = p.end;
      return;
    }
    uint64_t v;
    std::memcpy(&v, next_, 8);
    v = __builtin_bswap64(v);
    const int64_t take = (64 - bits_) >> 3;
    const int64_t filled = bits_ + 8 * take;
    uint64_t add = bits_ == 0 ? v : v >> bits_;
    if (filled < 64) add &= ~((uint64_t{1} << (64 - filled)) - 1);
    window_ |= add;
    bits_ = filled;
    next_ += take;
  }
  static Position refillBytewise(Position p, Feed& feed);

  uint64_t window_ = 0;  // next stream bit in the most significant position
  // Valid bits in the window, more than 32 between calls: 64-bit, so that the 32-bit
  // coefficients stored between codes cannot alias it.
  int64_t bits_ = 0;
  const uint8_t* next_ = nullptr;  // unread bytes of the feed's buffer
  const uint8_t* end_ = nullptr;
  std::unique_ptr<Feed> own_;  // empty in a borrowed reader
  Feed* feed_;
};

}  // namespace vorn::mpeg
