// Buffered reading of a GIF stream from an open file, and the LZW decoder of one image's data.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace vorn {

// Reads a file forward from an offset through a buffer; positions are absolute.
class GifStream {
 public:
  GifStream(int fd, int64_t offset) : fd_(fd), position_(offset) {}
  int byte();  // the next byte, -1 at the end of the file
  bool read(uint8_t* out, size_t n);
  // Up to n bytes, fewer at the end of the file; answers how many.
  size_t readSome(uint8_t* out, size_t n);
  int u16();  // little-endian, -1 at the end
  int64_t position() const { return position_; }
  void seek(int64_t offset);
  // Skips data sub-blocks up to and including the terminator; false at the end of the file.
  bool skipSubBlocks();
  // One sub-block into out (size byte, then the data): its size, 0 for the terminator, -1 short.
  int subBlock(uint8_t out[255]);

 private:
  bool fill();
  int fd_;
  int64_t position_;         // of the next byte handed out
  int64_t bufferStart_ = 0;  // file offset of buffer_[0]
  std::vector<uint8_t> buffer_;
};

// LZW decoding of one image's data sub-blocks (variable-length codes, least significant bit
// first). Corrupt data end the image: a code above the next free entry, a first code that is no
// literal, or a minimum code size outside 1..11.
class GifLzw {
 public:
  GifLzw(GifStream& stream, int minCodeSize);
  // Decodes up to out.size() bytes; answers how many were decoded (fewer at the data's end). The
  // bytes of out past them may have been written too.
  size_t decode(std::span<uint8_t> out);
  // Consumes the rest of the image's sub-blocks and the terminator.
  void finish();
  bool ended() const { return ended_; }

 private:
  int code(uint64_t& bits, int& count, int size);
  bool nextBlock();  // reads the next sub-block; false at the terminator or the file's end
  void reset(int& size, int& limit, int& next, int& previous) const;  // the state after a clear code
  GifStream& stream_;
  int minCodeSize_;
  int clear_, end_;
  int codeSize_ = 0, limit_ = 0, next_ = 0, previous_ = -1;
  uint64_t bits_ = 0;
  int bitCount_ = 0;
  uint8_t block_[255];  // the current sub-block
  int blockAt_ = 0, blockLeft_ = 0;
  bool blocksEnded_ = false, ended_ = false;
  uint16_t prefix_[4096];
  uint8_t suffix_[4096];
  uint8_t first_[4096];  // first byte of each entry's string
  uint16_t length_[4096];
  uint64_t word_[4096];    // the string itself, first byte lowest, for entries of up to 8 bytes
  uint8_t pending_[4096];  // the tail of a string that did not fit the last output
  size_t pendingStart_ = 0, pendingEnd_ = 0;
};

}  // namespace vorn
