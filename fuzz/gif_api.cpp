// The GIF functions of the programming interface over one file: the whole-file scan, a walk of
// its blocks that reads every extension into its record and decodes each image with one of the
// two LZW decoders in turn, and the image-separator search.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#include "common.h"
#include "formats/gif_api.h"
#include "formats/gif_api_io.h"

namespace {

// Enough blocks and decoded bytes for any seed; a damaged file may claim far more.
constexpr int kMaxBlocks = 64;
constexpr int kMaxBytesDecoded = 1 << 20;

// Pulls bytes until the decoder returns a negative value or the limit is reached. The record is
// static, so initGifImgBlk must set it up again for each image. After a kCutShort end the image's
// remaining data blocks are skipped, which lets the caller go on reading at the next block.
void decodeWithBlock(int fd, int minCodeSize) {
  static GifImgBlk blk;
  initGifImgBlk(fd, minCodeSize, &blk);
  for (int n = 0; n < kMaxBytesDecoded && getNextGifByte(&blk) >= 0; ++n) {
  }
  if (blk.bitsAvail == vorn::gifapi::kCutShort) vorn::gifapi::skipBlocks(fd);
}

// The first call, with flag 1, sets the decoder up; those with flag 0 then fetch one value each.
// No record is passed, so the decoder itself holds the state between calls.
void decodeWithStream(int fd, int minCodeSize) {
  LWZReadByte(fd, 1, minCodeSize);
  for (int n = 0; n < kMaxBytesDecoded && LWZReadByte(fd, 0, minCodeSize) >= 0; ++n) {
  }
}

// Each pointer starts null, so free does nothing when a reader allocates no record. Labels without
// a reader have their data blocks skipped, to leave the descriptor at the next block.
void readExtension(int fd, int label) {
  switch (label) {
    case 0xf9: {
      GifGraphicControl* control = nullptr;
      getGifGraphicControl(fd, &control);
      std::free(control);
      break;
    }
    case 0xfe: {
      GifComment* comment = nullptr;
      getGifComment(fd, &comment);
      std::free(comment);
      break;
    }
    case 0x01: {
      GifPlainText* text = nullptr;
      getGifPlainText(fd, &text);
      std::free(text);
      break;
    }
    case 0xff: {
      GifAppText* text = nullptr;
      getGifAppText(fd, &text);
      std::free(text);
      break;
    }
    default:
      vorn::gifapi::skipBlocks(fd);
  }
}

// Rewinds first, as the scan before it has moved the shared descriptor; the signature and screen
// descriptor must then be read in that order before the blocks.
void walkBlocks(int fd) {
  unsigned char table[3 * 256];
  int width, height, flags[3];
  if (::lseek(fd, 0, SEEK_SET) != 0 || getGifSig(fd) == 0 || !getGifLSD(fd, &width, &height, flags, table))
    return;
  int images = 0;
  for (int n = 0; n < kMaxBlocks; ++n) {
    const int b = vorn::gifapi::readByte(fd);
    if (b == 0x21) {
      const int label = vorn::gifapi::readByte(fd);
      if (label < 0) return;
      readExtension(fd, label);
    } else if (b == 0x2c) {
      int top, left, w, h, code, packed, count = 0;
      if (getGifImgDes(fd, &top, &left, &w, &h, &code, &packed, table, &count) == 0) return;
      // Images 0, 2, 4 go to the record decoder, images 1, 3, 5 to the stream decoder.
      if (images++ % 2 == 0) {
        decodeWithBlock(fd, code);
      } else {
        decodeWithStream(fd, code);
      }
    } else {
      // Any other byte ends the walk, the trailer 0x3b and a failed read included.
      return;
    }
  }
}

// Starts again from the top and lets getImgSeparate find each image instead of dispatching on
// block bytes. Decoding each image moves the descriptor through its data before the next search.
void findSeparators(int fd) {
  unsigned char table[3 * 256];
  int width, height, flags[3];
  if (::lseek(fd, 0, SEEK_SET) != 0 || getGifSig(fd) == 0 || !getGifLSD(fd, &width, &height, flags, table))
    return;
  for (int n = 0; n < kMaxBlocks; ++n) {
    int transparent = -1;
    if (getImgSeparate(fd, &transparent) <= 0) return;
    int top, left, w, h, code, packed, count = 0;
    if (getGifImgDes(fd, &top, &left, &w, &h, &code, &packed, table, &count) == 0) return;
    decodeWithBlock(fd, code);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vorn::fuzz::InputFile file(data, size, ".gif");
  const int fd = ::open(file.path().c_str(), O_RDONLY);
  // A failure here comes from the environment, not from the input bytes, so it stops the run.
  if (fd < 0) std::abort();
  int result = 0;
  scanGif(fd, &result);
  walkBlocks(fd);
  findSeparators(fd);
  ::close(fd);
  return 0;
}
