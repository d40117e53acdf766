// The byte-wise LZW decoders of the programming interface: one per GifImgBlk, and one with
// process-wide state for a single stream.
#include <cstdlib>
#include <cstring>

#include "core/console.h"
#include "formats/gif_api.h"
#include "formats/gif_api_io.h"

using namespace vorn::gifapi;

namespace {

constexpr int kMaxCodes = 4096;
constexpr int kMaxMinCodeSize = 11;

int decodeByte(GifImgBlk* blk, bool stopAtEnd);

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
constexpr int kBlocksEnded = -1;
int endData(GifImgBlk* blk, int how = kCutShort) {
  blk->bitsAvail = how;
  return -1;
}

}  // namespace

extern "C" {

// One stream at a time, as the function's callers expect; -2 at the end-of-information code.
int LWZReadByte(int fd, int init, int minCodeSize) {
  static GifImgBlk* blk = nullptr;
  static bool fresh = false;
  if (init) {
    if (blk == nullptr) blk = static_cast<GifImgBlk*>(std::malloc(sizeof(GifImgBlk)));
    if (blk == nullptr) return -1;
    blk->fd = fd;
    blk->bitsAvail = blk->bitPos = 0;
    blk->minCodeSize = minCodeSize;
    blk->clearCode = 1 << (minCodeSize & 15);
    blk->endCode = blk->clearCode + 1;
    resetTable(blk);
    if (minCodeSize < 1 || minCodeSize > kMaxMinCodeSize) endData(blk);
    fresh = true;
    return 0;
  }
  if (blk == nullptr) return -1;
  if (fresh) {
    fresh = false;
    int code;
    do code = getNextGifCode(blk);
    while (code == blk->clearCode);
    if (code < 0 || code >= blk->clearCode) return code == blk->endCode ? -2 : endData(blk);
    blk->firstChar = blk->oldCode = code;
    return code;
  }
  return decodeByte(blk, true);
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
  return decodeByte(blk, false);
}

}  // extern "C"

namespace {

// One decoded byte; with stopAtEnd the end-of-information code ends the data with -2 (the rest
// of the sub-blocks skipped), else it is passed over.
int decodeByte(GifImgBlk* blk, bool stopAtEnd) {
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
    if (stopAtEnd) {
      skipBlocks(blk->fd);
      endData(blk, kBlocksEnded);
      return -2;
    }
  }
  const int incoming = code;
  if (code > blk->nextCode) return endData(blk);
  if (code == blk->nextCode) {
    *blk->stackTop++ = blk->firstChar;
    code = blk->oldCode;
  }
  while (code >= blk->clearCode) {
    if (blk->prefix[code] == code) {
      // Only corrupt data makes an entry its own prefix; its chain would never end.
      if (stopAtEnd) {
        vorn::print("circular table entry BIG ERROR\n");
      } else {
        vorn::printError("circular table entry BIG ERROR: %d\n", code);
      }
      return endData(blk);
    }
    if (blk->stackTop >= blk->stack + 8191) return endData(blk);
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

}  // namespace
