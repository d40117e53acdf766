#include "mpeg/bits/bit_reader.h"

#include <cstring>

namespace vorn::mpeg {

namespace {

constexpr size_t kChunk = 1 << 16;
constexpr uint8_t kEndCode[4] = {0x00, 0x00, 0x01, 0xB7};

}  // namespace

void BitReader::attach(ByteSource* source) {
  source_ = source;
  buffer_.resize(kChunk);
  pos_ = length_ = 0;
  delivered_ = 0;
  padIndex_ = 0;
  ended_ = false;
  window_ = 0;
  bits_ = 0;
  refill();
}

void BitReader::fetch() {
  pos_ = length_ = 0;
  if (ended_ || source_ == nullptr) {
    ended_ = true;
    return;
  }
  length_ = source_->read(buffer_.data(), buffer_.size());
  if (length_ == 0) ended_ = true;
  delivered_ += length_;
}

uint8_t BitReader::nextByte() {
  if (pos_ < length_) return buffer_[pos_++];
  fetch();
  if (pos_ < length_) return buffer_[pos_++];
  // Past the end: zeros to the next word boundary, then sequence end codes for ever.
  if ((delivered_ & 3) != 0) {
    ++delivered_;
    return 0;
  }
  return kEndCode[padIndex_++ & 3];
}

void BitReader::refill() {
  if (pos_ + 8 <= length_) {
    // Whole bytes from one 8-byte load; the bits below the valid ones are always zero.
    uint64_t v;
    std::memcpy(&v, buffer_.data() + pos_, 8);
    v = __builtin_bswap64(v);
    const int take = (64 - bits_) >> 3;
    const int filled = bits_ + 8 * take;
    uint64_t add = bits_ == 0 ? v : v >> bits_;
    if (filled < 64) add &= ~((uint64_t{1} << (64 - filled)) - 1);
    window_ |= add;
    bits_ = filled;
    pos_ += static_cast<size_t>(take);
    return;
  }
  while (bits_ <= 56) {
    window_ |= static_cast<uint64_t>(nextByte()) << (56 - bits_);
    bits_ += 8;
  }
}

}  // namespace vorn::mpeg
