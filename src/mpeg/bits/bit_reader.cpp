// Refilling the bit window of a video stream from its byte source, with the end of the stream
// turned into zero bytes and sequence end codes so that no reader can run past it.
#include "mpeg/bits/bit_reader.h"

namespace vorn::mpeg {

namespace {

constexpr size_t kChunk = 1 << 16;
constexpr uint8_t kEndCode[4] = {0x00, 0x00, 0x01, 0xB7};

}  // namespace

void BitReader::Feed::fetch(Position& p) {
  size_t length = 0;
  if (ended || source == nullptr) {
    ended = true;
  } else {
    length = source->read(buffer.data(), buffer.size());
    if (length == 0) ended = true;
    delivered += length;
  }
  p.next = buffer.data();
  p.end = p.next + length;
}

uint8_t BitReader::Feed::nextByte(Position& p) {
  if (p.next < p.end) return *p.next++;
  fetch(p);
  if (p.next < p.end) return *p.next++;
  // Past the end: zeros to the next word boundary, then sequence end codes for ever.
  if ((delivered & 3) != 0) {
    ++delivered;
    return 0;
  }
  return kEndCode[padIndex++ & 3];
}

BitReader::BitReader() : own_(std::make_unique<Feed>()), feed_(own_.get()) {}

void BitReader::attach(ByteSource* source) {
  Feed& f = *feed_;
  f.source = source;
  f.buffer.resize(kChunk);
  f.delivered = 0;
  f.padIndex = 0;
  f.ended = false;
  next_ = end_ = f.buffer.data();
  window_ = 0;
  bits_ = 0;
  refill();
}

bool BitReader::exhausted() const {
  return feed_->ended;
}

BitReader::Position BitReader::refillBytewise(Position p, Feed& feed) {
  while (p.bits <= 56) {
    p.window |= static_cast<uint64_t>(feed.nextByte(p)) << (56 - p.bits);
    p.bits += 8;
  }
  return p;
}

}  // namespace vorn::mpeg
