#include "formats/gif_api.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/console.h"

namespace {

constexpr int kMaxCodes = 4096;
constexpr int kMaxMinCodeSize = 11;

bool readAll(int fd, void* out, size_t n) {
  auto* p = static_cast<unsigned char*>(out);
  while (n > 0) {
    const ssize_t got = ::read(fd, p, n);
    if (got <= 0) return false;
    p += got;
    n -= static_cast<size_t>(got);
  }
  return true;
}

int readByte(int fd) {
  unsigned char b;
  return readAll(fd, &b, 1) ? b : -1;
}

bool skipBlocks(int fd) {
  unsigned char block[255];
  int n;
  while ((n = getGifBlock(fd, block)) > 0) {
  }
  return n == 0;
}

void resetTable(GifImgBlk* blk) {
  for (int i = 0; i < kMaxCodes; ++i) {
    blk->prefix[i] = 0;
    blk->suffix[i] = i < blk->clearCode ? i : 0;
  }
  blk->codeSize = blk->minCodeSize + 1;
  blk->codeLimit = 2 * blk->clearCode;
  blk->nextCode = blk->clearCode + 2;
  blk->stackTop = blk->stack;
}

// Marks the image's data as ended: every later code request answers -1. bitsAvail tells how:
// -1 after the terminator (or a failed read), -2 when corrupt codes cut the data short.
constexpr int kBlocksEnded = -1, kCutShort = -2;
int endData(GifImgBlk* blk, int how = kCutShort) {
  blk->bitsAvail = how;
  return -1;
}

}  // namespace

extern "C" {

int getGifBlock(int fd, unsigned char* buffer) {
  const int size = readByte(fd);
  if (size < 0) {
    vorn::printError("Error in read GIF Block Size.\n");
    return -1;
  }
  if (size > 0 && !readAll(fd, buffer, static_cast<size_t>(size))) {
    vorn::printError("Error in read GIF Block Data.\n");
    return -1;
  }
  return size;
}

int getGifSig(int fd) {
  char signature[6];
  if (!readAll(fd, signature, 6)) return 0;
  if (std::memcmp(signature, "GIF87a", 6) == 0) return 10;
  if (std::memcmp(signature, "GIF89a", 6) == 0) return 11;
  return 0;
}

int getGifLSD(int fd, int* width, int* height, int* flags, unsigned char* table) {
  unsigned char d[7];
  if (!readAll(fd, d, 7)) return 0;
  *width = d[0] | d[1] << 8;
  *height = d[2] | d[3] << 8;
  flags[0] = d[4];
  flags[1] = d[5];
  flags[2] = d[6];
  if (d[4] & 0x80) {
    const int n = 3 * (2 << (d[4] & 7));
    const ssize_t got = ::read(fd, table, static_cast<size_t>(n));
    if (got != n) {
      vorn::printError("Error in getGifLSD: count = %d n = %d\n", n, static_cast<int>(got));
      return 0;
    }
  }
  return 1;
}

int getGifImgDes(int fd, int* top, int* left, int* width, int* height, int* minCodeSize, int* flags,
                 unsigned char* palette, int* paletteCount) {
  unsigned char d[9];
  if (!readAll(fd, d, 9)) return 0;
  int result = 1;
  if (d[8] & 0x80) {
    const int n = 2 << (d[8] & 7);
    if (!readAll(fd, palette, 3 * static_cast<size_t>(n))) return 0;
    *paletteCount = n;
    result = 2;
  }
  const int code = readByte(fd);
  if (code < 0) return 0;
  *left = d[0] | d[1] << 8;
  *top = d[2] | d[3] << 8;
  *width = d[4] | d[5] << 8;
  *height = d[6] | d[7] << 8;
  *flags = d[8];
  *minCodeSize = code;
  return result;
}

int getImgSeparate(int fd, int* transparentIndex) {
  unsigned char block[255];
  for (;;) {
    const int b = readByte(fd);
    if (b < 0) {
      vorn::printError("Error in read GIF Introducer\n");
      return 0;
    }
    if (b == 0x2c) return static_cast<int>(::lseek(fd, 0, SEEK_CUR));
    if (b != 0x21) continue;
    const int label = readByte(fd);
    if (label < 0) {
      vorn::printError("Error in read GIF label\n");
      return 0;
    }
    if (label != 0x01 && label != 0xf9 && label != 0xfe && label != 0xff) {
      vorn::printError("    Unknown label in extension block\n");
      return -1;
    }
    if (label == 0xf9) {
      const int n = getGifBlock(fd, block);
      if (n >= 4 && (block[0] & 1)) *transparentIndex = block[3];
      if (n <= 0) continue;
    }
    skipBlocks(fd);
  }
}

int getGifGraphicControl(int fd, GifGraphicControl** record) {
  unsigned char block[255];
  const int n = getGifBlock(fd, block);
  if (n <= 0) {
    if (record) *record = nullptr;
    return n;
  }
  skipBlocks(fd);
  if (record != nullptr) {
    auto* r = static_cast<GifGraphicControl*>(std::malloc(sizeof(GifGraphicControl)));
    if (r != nullptr) {
      r->transparent = block[0] & 1;
      r->userInput = (block[0] >> 1) & 1;
      r->disposal = (block[0] >> 2) & 7;
      r->delay = n >= 3 ? (block[1] | block[2] << 8) * 10 : 0;
      r->transparentIndex = n >= 4 ? block[3] : 0;
    }
    *record = r;
  }
  return n;
}

int getGifComment(int fd, GifComment** record) {
  std::string text;
  unsigned char block[255];
  int n;
  while ((n = getGifBlock(fd, block)) > 0)
    text.append(reinterpret_cast<char*>(block), static_cast<size_t>(n));
  if (record != nullptr) {
    auto* r = static_cast<GifComment*>(std::malloc(sizeof(GifComment) + text.size()));
    if (r != nullptr) {
      r->length = static_cast<int>(text.size());
      std::memcpy(r->text, text.c_str(), text.size() + 1);
    }
    *record = r;
  }
  return static_cast<int>(text.size());
}

void initGifImgBlk(int fd, int minCodeSize, GifImgBlk* blk) {
  blk->fd = fd;
  blk->bitsAvail = blk->bitPos = 0;
  blk->minCodeSize = minCodeSize;
  blk->clearCode = 1 << (minCodeSize & 15);
  blk->endCode = blk->clearCode + 1;
  if (minCodeSize < 1 || minCodeSize > kMaxMinCodeSize) {
    blk->clearCode = 4;
    blk->endCode = 5;
    resetTable(blk);
    endData(blk);
    return;
  }
  blk->firstChar = blk->oldCode = setGifImgBlk(blk);
  while (blk->firstChar == blk->clearCode) blk->firstChar = blk->oldCode = getNextGifCode(blk);
  // The first code must be a literal; anything else ends the data.
  if (blk->firstChar < 0 || blk->firstChar >= blk->clearCode) {
    if (blk->firstChar >= 0) endData(blk);
    return;
  }
  *blk->stackTop++ = blk->firstChar;
}

int setGifImgBlk(GifImgBlk* blk) {
  resetTable(blk);
  const int code = getNextGifCode(blk);
  blk->firstChar = blk->oldCode = code;
  return code;
}

int getNextGifCode(GifImgBlk* blk) {
  if (blk->bitsAvail < 0) return -1;
  // Refill until the whole code is held, however short the sub-blocks are.
  while (blk->bitPos + blk->codeSize > blk->bitsAvail) {
    const int keepFrom = blk->bitPos / 8;
    const int kept = blk->bitsAvail / 8 - keepFrom;
    std::memmove(blk->blockBytes, blk->blockBytes + keepFrom, static_cast<size_t>(kept));
    const int size = getGifBlock(blk->fd, blk->blockBytes + kept);
    if (size <= 0) return endData(blk, kBlocksEnded);
    blk->bitsAvail = 8 * (kept + size);
    blk->bitPos %= 8;
  }
  int value = 0;
  for (int i = 0; i < blk->codeSize; ++i) {
    const int bit = blk->bitPos + i;
    value |= ((blk->blockBytes[bit / 8] >> (bit % 8)) & 1) << i;
  }
  blk->bitPos += blk->codeSize;
  return value;
}

int getNextGifByte(GifImgBlk* blk) {
  if (blk->stackTop > blk->stack) return *--blk->stackTop;
  int code;
  for (;;) {
    code = getNextGifCode(blk);
    if (code < 0) return code;
    if (code == blk->clearCode) {
      // Repeated clear codes are skipped; the first code after them is a literal.
      do code = setGifImgBlk(blk);
      while (code == blk->clearCode);
      if (code < 0) return code;
      if (code >= blk->clearCode) return endData(blk);
      return code;
    }
    if (code != blk->endCode) break;
  }
  const int incoming = code;
  if (code > blk->nextCode) return endData(blk);
  if (code == blk->nextCode) {
    *blk->stackTop++ = blk->firstChar;
    code = blk->oldCode;
  }
  while (code >= blk->clearCode) {
    if (blk->stackTop >= blk->stack + 8191 || blk->prefix[code] == code) return endData(blk);
    *blk->stackTop++ = blk->suffix[code];
    code = blk->prefix[code];
  }
  blk->firstChar = blk->suffix[code];
  *blk->stackTop++ = blk->firstChar;
  if (blk->nextCode < kMaxCodes) {
    blk->prefix[blk->nextCode] = blk->oldCode;
    blk->suffix[blk->nextCode] = blk->firstChar;
    if (++blk->nextCode >= blk->codeLimit && blk->codeLimit < kMaxCodes) {
      blk->codeLimit *= 2;
      ++blk->codeSize;
    }
  }
  blk->oldCode = incoming;
  return *--blk->stackTop;
}

int scanGif(int fd, int* result) {
  auto blk = std::unique_ptr<GifImgBlk>(new (std::nothrow) GifImgBlk);
  auto area = std::unique_ptr<unsigned char[]>(new (std::nothrow) unsigned char[2056]);
  if (!blk || !area) {
    vorn::print("Error of malloc in scanGif.\n");
    return -1;
  }
  *result = -1;
  ::lseek(fd, 0, SEEK_SET);
  if (getGifSig(fd) == 0) {
    vorn::printError("Unknown File\n");
    return 0;
  }
  int width, height, flags[3];
  if (!getGifLSD(fd, &width, &height, flags, area.get())) {
    vorn::printError("Error in getGifLSB\n");
    return 0;
  }
  for (;;) {
    const int b = readByte(fd);
    if (b < 0) {
      vorn::printError("Error in read GIF Introducer\n");
      return 0;
    }
    if (b == 0x3b) return 1;
    if (b == 0x21) {
      const int label = readByte(fd);
      if (label < 0) {
        vorn::printError("Error in read GIF label\n");
        return 0;
      }
      if (label != 0x01 && label != 0xf9 && label != 0xfe && label != 0xff) {
        vorn::printError("    Unknown label in extension block\n");
        return 0;
      }
      skipBlocks(fd);
    } else if (b == 0x2c) {
      int top, left, w, h, code, packed, count;
      if (getGifImgDes(fd, &top, &left, &w, &h, &code, &packed, area.get(), &count) == 0) {
        vorn::printError("    Error in getGIFImgDes\n");
        return 0;
      }
      initGifImgBlk(fd, code, blk.get());
      while (getNextGifByte(blk.get()) >= 0) {
      }
      // Data cut off by corrupt codes: the rest of the sub-blocks up to the terminator.
      if (blk->bitsAvail == kCutShort) skipBlocks(fd);
    } else {
      vorn::printError("Unknown GIF Introducer: 0x%x.\n", b);
      return 0;
    }
  }
}

}  // extern "C"
