// Buffered GIF input and the LZW decoder of one image block, as the store reads GIF frames: one
// read fills many codes, and every block length is checked against what is left.
#include "formats/gif_stream.h"

#include <algorithm>
#include <cstring>

#include "core/file.h"

namespace vorn {

namespace {

constexpr size_t kBufferBytes = 16 << 10;
constexpr int kMaxCodes = 4096;
constexpr int kMaxMinCodeSize = 11;

}  // namespace

bool GifStream::fill() {
  buffer_.resize(kBufferBytes);
  const ssize_t got = readAt(fd_, buffer_.data(), kBufferBytes, position_);
  bufferStart_ = position_;
  buffer_.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return !buffer_.empty();
}

int GifStream::byte() {
  if (position_ < bufferStart_ || position_ >= bufferStart_ + static_cast<int64_t>(buffer_.size())) {
    if (!fill()) return -1;
  }
  return buffer_[static_cast<size_t>(position_++ - bufferStart_)];
}

bool GifStream::read(uint8_t* out, size_t n) {
  return readSome(out, n) == n;
}

size_t GifStream::readSome(uint8_t* out, size_t n) {
  size_t done = 0;
  while (n > 0) {
    const int64_t held = bufferStart_ + static_cast<int64_t>(buffer_.size()) - position_;
    if (position_ < bufferStart_ || held <= 0) {
      if (!fill()) break;
      continue;
    }
    const size_t part = std::min(n, static_cast<size_t>(held));
    std::memcpy(out + done, buffer_.data() + (position_ - bufferStart_), part);
    position_ += static_cast<int64_t>(part);
    done += part;
    n -= part;
  }
  return done;
}

int GifStream::u16() {
  const int low = byte(), high = byte();
  return low < 0 || high < 0 ? -1 : low | high << 8;
}

void GifStream::seek(int64_t offset) {
  position_ = offset;
}

bool GifStream::skipSubBlocks() {
  for (;;) {
    const int size = byte();
    if (size < 0) return false;
    if (size == 0) return true;
    position_ += size;
  }
}

int GifStream::subBlock(uint8_t out[255]) {
  const int size = byte();
  if (size <= 0) return size < 0 ? -1 : 0;
  return read(out, static_cast<size_t>(size)) ? size : -1;
}

GifLzw::GifLzw(GifStream& stream, int minCodeSize)
    : stream_(stream), minCodeSize_(minCodeSize), clear_(1 << (minCodeSize & 15)), end_(clear_ + 1) {
  if (minCodeSize < 1 || minCodeSize > kMaxMinCodeSize) {
    ended_ = true;
    return;
  }
  for (int i = 0; i < clear_; ++i) {
    prefix_[i] = 0;
    suffix_[i] = first_[i] = static_cast<uint8_t>(i);
    length_[i] = 1;
    word_[i] = static_cast<uint64_t>(i);
  }
  reset(codeSize_, limit_, next_, previous_);
}

void GifLzw::reset(int& size, int& limit, int& next, int& previous) const {
  size = minCodeSize_ + 1;
  limit = 1 << size;
  next = clear_ + 2;
  previous = -1;
}

bool GifLzw::nextBlock() {
  if (blocksEnded_) return false;
  const int size = stream_.byte();
  // A sub-block the file cuts short keeps the bytes it has.
  const size_t got = size > 0 ? stream_.readSome(block_, static_cast<size_t>(size)) : 0;
  if (size <= 0 || got < static_cast<size_t>(size)) blocksEnded_ = true;
  blockAt_ = 0;
  blockLeft_ = static_cast<int>(got);
  return blockLeft_ > 0;
}

// The next code from the bit window (held by the caller, so that the decoding loop keeps it in
// registers); -1 at the end of the sub-blocks.
inline int GifLzw::code(uint64_t& bits, int& count, int size) {
  // Refill until the code is complete, however short the sub-blocks are.
  while (count < size) {
    if (blockLeft_ == 0 && !nextBlock()) return -1;
    if (blockLeft_ >= 8) {
      // As many whole bytes as the window takes, in one load.
      uint64_t word;
      std::memcpy(&word, block_ + blockAt_, 8);
      const int take = (63 - count) >> 3;
      bits |= (word & (~uint64_t{0} >> (64 - 8 * take))) << count;
      count += 8 * take;
      blockAt_ += take;
      blockLeft_ -= take;
      continue;
    }
    while (blockLeft_ > 0 && count <= 56) {
      bits |= static_cast<uint64_t>(block_[blockAt_++]) << count;
      count += 8;
      --blockLeft_;
    }
  }
  const int value = static_cast<int>(bits & ((1u << size) - 1));
  bits >>= size;
  count -= size;
  return value;
}

size_t GifLzw::decode(std::span<uint8_t> out) {
  size_t done = 0;
  const size_t pending = std::min(pendingEnd_ - pendingStart_, out.size());
  if (pending > 0) std::memcpy(out.data(), pending_ + pendingStart_, pending);
  pendingStart_ += pending;
  done += pending;
  // The decoder's state in locals for the loop, stored back after it.
  uint64_t bits = bits_;
  int count = bitCount_, size = codeSize_, next = next_, limit = limit_, previous = previous_;
  while (done < out.size() && !ended_) {
    const int c = code(bits, count, size);
    if (c < 0 || c == end_) {
      ended_ = true;
      break;
    }
    if (c == clear_) {
      reset(size, limit, next, previous);
      continue;  // repeated clear codes emit nothing
    }
    int entry = c;
    if (previous < 0) {
      if (c >= clear_) {  // the first code after a clear must be a literal
        ended_ = true;
        break;
      }
    } else if (c > next || (c == next && next >= kMaxCodes)) {
      ended_ = true;
      break;
    } else if (next < kMaxCodes) {
      // The new entry: the previous string and the first byte of this one (of itself when c is new).
      const int head = c == next ? previous : c;
      prefix_[next] = static_cast<uint16_t>(previous);
      suffix_[next] = first_[head];
      first_[next] = first_[previous];
      length_[next] = static_cast<uint16_t>(length_[previous] + 1);
      if (length_[previous] < 8)
        word_[next] = word_[previous] | static_cast<uint64_t>(suffix_[next]) << (8 * length_[previous]);
      if (++next == limit && limit < kMaxCodes) limit <<= 1, ++size;
    }
    previous = c;
    if (c < clear_) {  // a literal, the most common string
      out[done++] = static_cast<uint8_t>(c);
      continue;
    }
    const size_t length = length_[entry];
    if (length <= 8 && out.size() - done >= 8) {  // a short string in one store
      std::memcpy(out.data() + done, &word_[entry], 8);
      done += length;
      continue;
    }
    // Write the string backwards: its tail into pending where the output has no room, the rest
    // into the output.
    const size_t direct = std::min(length, out.size() - done);
    pendingStart_ = 0;
    pendingEnd_ = length - direct;
    size_t i = length;
    for (; i > direct; --i) {
      pending_[i - 1 - direct] = suffix_[entry];
      entry = prefix_[entry];
    }
    uint8_t* to = out.data() + done;
    for (; i > 0; --i) {
      to[i - 1] = suffix_[entry];
      entry = prefix_[entry];
    }
    done += direct;
  }
  bits_ = bits;
  bitCount_ = count;
  codeSize_ = size;
  next_ = next;
  limit_ = limit;
  previous_ = previous;
  return done;
}

void GifLzw::finish() {
  ended_ = true;
  bitCount_ = 0;
  if (blocksEnded_) return;
  blockLeft_ = 0;  // the stream is past the current sub-block already
  blocksEnded_ = true;
  stream_.skipSubBlocks();
}

}  // namespace vorn
