// The GIF block readers and the LZW decoder of the programming interface, for extensions that read
// GIF streams themselves; the package reads GIF files through gif_stream instead.
#include "formats/gif_api.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/console.h"
#include "formats/gif_api_io.h"

using namespace vorn::gifapi;

namespace {

// The rest of an extension's sub-blocks after the first, appended to text.
void appendBlocks(int fd, std::string& text) {
  // A size byte can state at most 255, so this buffer holds any sub-block.
  unsigned char block[255];
  int n;
  // Both the terminator (0) and a failed read (-1) end the loop, so a stream that breaks off
  // yields the text gathered so far.
  while ((n = getGifBlock(fd, block)) > 0)
    text.append(reinterpret_cast<char*>(block), static_cast<size_t>(n));
}

// Text rooms grow in steps of 256 bytes.
int roomFor(size_t length) {
  // The result is strictly greater than length, which leaves space for a closing zero byte: 0 and
  // 255 give 256, while 256 gives 512.
  return static_cast<int>((length / 256 + 1) * 256);
}

}  // namespace

extern "C" {

// Returns the sub-block's length, 0 for the terminator and -1 for a failed read, so callers loop
// while the result is positive. The buffer must have room for 255 bytes, since the length comes
// from the file.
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

// Consumes six bytes and needs the descriptor to stand at the start of the stream. The result is
// 10 for GIF87a, 11 for GIF89a and 0 for anything else, including a short read.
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
    // The low three bits give the table's size as a power of two: a flags byte of 0x87 has 7
    // there, so 2 << 7 is 256 colours and n is 768 bytes. The caller's table must hold that much.
    const int n = 3 * (2 << (d[4] & 7));
    const ssize_t got = ::read(fd, table, static_cast<size_t>(n));
    if (got != n) {
      vorn::printError("Error in getGifLSD: count = %d n = %d\n", n, static_cast<int>(got));
      return 0;
    }
  }
  return 1;
}

// Expects the 0x2c introducer to be consumed already. Returns 1 without a local colour table, 2
// with one and 0 on a short read; paletteCount is written only in the second case. On success the
// descriptor stands at the first data sub-block, where initGifImgBlk starts reading.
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

// Searches forward for the next image and returns the file position just after its 0x2c, ready for
// getGifImgDes. A graphic control block met on the way sets transparentIndex if its transparency
// bit is on; otherwise the caller's value stays, so it should be set beforehand.
int getImgSeparate(int fd, int* transparentIndex) {
  unsigned char block[255];
  for (;;) {
    const int b = readByte(fd);
    if (b < 0) {
      vorn::printError("Error in read GIF Introducer\n");
      return 0;
    }
    if (b == 0x2c) return static_cast<int>(::lseek(fd, 0, SEEK_CUR));
    // Bytes that are neither introducer are passed over one at a time.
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
      // The terminator has already been read when n is 0, so calling skipBlocks here would eat
      // into whatever follows the extension.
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
  // The remaining sub-blocks are consumed even if no record is wanted, so the descriptor ends up
  // at the next introducer.
  skipBlocks(fd);
  if (record != nullptr) {
    auto* r = static_cast<GifGraphicControl*>(std::malloc(sizeof(GifGraphicControl)));
    if (r != nullptr) {
      // The first byte packs three fields: 0x09, for example, gives transparent 1, userInput 0 and
      // disposal 2.
      r->transparent = block[0] & 1;
      r->userInput = (block[0] >> 1) & 1;
      r->disposal = (block[0] >> 2) & 7;
      // The file stores hundredths of a second, low byte first; times 10 makes milliseconds, so a
      // stored 10 becomes 100.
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
    // Record and text share one malloc block, so a single free releases both. If the allocation
    // fails, the record is null but the length is still returned.
    auto* r = static_cast<GifComment*>(std::malloc(sizeof(GifComment) + text.size()));
    if (r != nullptr) {
      r->length = static_cast<int>(text.size());
      std::memcpy(r->text, text.c_str(), text.size() + 1);
    }
    *record = r;
  }
  return static_cast<int>(text.size());
}

int getGifPlainText(int fd, GifPlainText** record) {
  unsigned char block[255];
  const int n = getGifBlock(fd, block);
  if (n <= 0) {
    if (record) *record = nullptr;
    return 0;
  }
  // A first sub-block shorter than the 12 bytes of the grid leaves the missing fields zero.
  unsigned char grid[12] = {};
  std::memcpy(grid, block, static_cast<size_t>(std::min(n, 12)));
  // Whatever follows the grid in the first sub-block is already text: with n of 15, three bytes
  // start the string.
  std::string text(reinterpret_cast<char*>(block) + std::min(n, 12),
                   static_cast<size_t>(n - std::min(n, 12)));
  appendBlocks(fd, text);
  if (record != nullptr) {
    auto* r = static_cast<GifPlainText*>(std::malloc(sizeof(GifPlainText) + text.size()));
    if (r != nullptr) {
      r->left = grid[0] | grid[1] << 8;
      r->top = grid[2] | grid[3] << 8;
      r->width = grid[4] | grid[5] << 8;
      r->height = grid[6] | grid[7] << 8;
      r->cellWidth = grid[8];
      r->cellHeight = grid[9];
      r->foreground = grid[10];
      r->background = grid[11];
      r->length = static_cast<int>(text.size());
      std::memcpy(r->text, text.data(), text.size());
    }
    *record = r;
  }
  // The result is a rounded-up buffer size, not the text's length, which is in the record: 300
  // characters return 512.
  return roomFor(text.size());
}

int getGifAppText(int fd, GifAppText** record) {
  unsigned char block[255];
  const int n = getGifBlock(fd, block);
  if (n <= 0) return 0;
  unsigned char id[11] = {};
  // The first eight bytes are the identifier and the next three the authentication code; a shorter
  // block leaves the rest zero.
  std::memcpy(id, block, static_cast<size_t>(std::min(n, 11)));
  std::string data(reinterpret_cast<char*>(block) + std::min(n, 11),
                   static_cast<size_t>(n - std::min(n, 11)));
  appendBlocks(fd, data);
  if (record != nullptr) {
    auto* r = static_cast<GifAppText*>(std::malloc(sizeof(GifAppText) + data.size()));
    if (r != nullptr) {
      r->length = static_cast<int>(data.size());
      std::memcpy(r->identifier, id, 8);
      std::memcpy(r->authentication, id + 8, 3);
      std::memcpy(r->data, data.c_str(), data.size() + 1);
    }
    *record = r;
  }
  return roomFor(data.size()) + 15;
}

// Walks the whole stream from offset 0, decoding every image without keeping its pixels. Returns 1
// on reaching the trailer, 0 when a block cannot be read or recognised and -1 when memory runs
// out. The descriptor's position is moved and not restored.
int scanGif(int fd, int* result) {
  auto blk = std::unique_ptr<GifImgBlk>(new (std::nothrow) GifImgBlk);
  // Shared by the global and the local colour tables, each at most 768 bytes; their contents are
  // not used afterwards.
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
    // The trailer ends the scan, so bytes after it are not examined.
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
      // Must run before getNextGifByte, because it sets up the code table and reads the first
      // code.
      initGifImgBlk(fd, code, blk.get());
      // Decoding is what moves the descriptor through the image data. After a normal end the
      // terminator is consumed, so skipping again would swallow the next blocks; only the
      // cut-short state leaves sub-blocks to skip.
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
