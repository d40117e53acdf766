// The XBM format module: the probe, the header writer and the whole-image read and write-back of
// text bitmaps, which the store keeps in memory whole.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/boundary.h"
#include "core/console.h"
#include "core/file.h"
#include "formats/head.h"
#include "formats/registry.h"
#include "formats/textimage.h"
#include "vorn/formats.h"

namespace vorn {

namespace {

// Recognises a text bitmap by its width and height words, and converts between its list of numbers
// and rows of packed bits. Reading loads the whole text and parses it into the image cache;
// writing formats all rows again and replaces the file's content. Both directions reverse the bits
// of each byte when the head's swap is set, so they must stay mirror images of each other. The
// format table registered at the end connects these functions to the store.
constexpr size_t kProbeBytes = 4096;
// Further characters of an overlong value are dropped, which bounds the memory that damaged text
// can claim.
constexpr size_t kMaxValue = 127;  // characters of one value
constexpr int kValuesPerLine = 12;

// Uses the first occurrence of word and the decimal number behind it: "_width 16" gives 16.
// Without digits, or beyond the int range, it answers false and leaves value alone.
bool numberAfter(const std::string& text, const char* word, int& value) {
  const size_t at = text.find(word);
  if (at == std::string::npos) return false;
  const char* start = text.c_str() + at + std::strlen(word);
  char* end = nullptr;
  const long parsed = std::strtol(start, &end, 10);
  if (end == start || parsed < INT32_MIN || parsed > INT32_MAX) return false;
  value = static_cast<int>(parsed);
  return true;
}

}  // namespace

// The byte with its bits in the other order.
unsigned char reverseBits(unsigned char b) {
  // Swaps the nibbles, then the bit pairs, then neighbouring bits: 0x01 becomes 0x10, 0x40 and
  // finally 0x80.
  b = static_cast<unsigned char>((b & 0xF0) >> 4 | (b & 0x0F) << 4);
  b = static_cast<unsigned char>((b & 0xCC) >> 2 | (b & 0x33) << 2);
  return static_cast<unsigned char>((b & 0xAA) >> 1 | (b & 0x55) << 1);
}

namespace {

bool isSeparator(char c) {
  return c == ' ' || c == '\n' || c == ',' || c == '}';
}

}  // namespace

// Fills rows of recordBytes values each, storing only the first bytesPerRow of a row so that a
// narrower buffer is not overrun. With recordBytes 3 and bytesPerRow 2, every third value is
// counted but not stored. Answers true once all rows are filled. Text without a brace leaves
// valuesRead untouched, so the caller must initialise it.
bool parseXbmValues(std::string_view text, int rows, int recordBytes, int bytesPerRow, uint8_t* out,
                    int64_t outStride, int64_t* valuesRead) {
  const size_t brace = text.find('{');
  if (brace == std::string_view::npos) return rows == 0;
  size_t i = brace + 1;
  int row = 0, k = 0;
  std::string value;
  // At least one value per row, or the row counter would never advance.
  const int perRow = recordBytes > 0 ? recordBytes : 1;
  while (row < rows && i <= text.size()) {
    // One step past the end acts as a closing brace, so a last value cut off by the end of the
    // text is still stored.
    const char c = i < text.size() ? text[i] : '}';
    ++i;
    if (!isSeparator(c)) {
      if (value.size() < kMaxValue) value += c;
      continue;
    }
    // Spaces and newlines are skipped without ending a value; only a comma or brace does that.
    if (c != ',' && c != '}') continue;
    // Nothing stands between two separators, as after a trailing comma before the brace, so no
    // byte is stored.
    if (value.empty()) {
      if (i > text.size()) break;
      continue;
    }
    // Base 0 accepts hexadecimal, octal and decimal, and the mask keeps the low byte: both -1 and
    // 0x1ff give 255.
    const auto byte = static_cast<uint8_t>(std::strtol(value.c_str(), nullptr, 0) & 0xff);
    value.clear();
    if (k < bytesPerRow) out[row * outStride + k] = byte;
    if (++k == perRow) {
      k = 0;
      ++row;
    }
  }
  // Full rows plus the started one: two rows of three values and one more make 7.
  if (valuesRead != nullptr) *valuesRead = static_cast<int64_t>(row) * perRow + k;
  return row == rows;
}

// Measures without writing. The format string must stay the same as in formatXbm, or the length no
// longer marks where the values begin.
size_t xbmHeaderLength(int columns, int rows) {
  return std::snprintf(nullptr, 0,
                       "#define xbmp_width %d\n#define xbmp_height %d\nstatic char xbmp_bits[] = {\n",
                       columns, rows);
}

std::string formatXbm(int columns, int rows, const uint8_t* bits, int64_t stride, int bytesPerRow) {
  // The extra character takes the terminating zero of snprintf and is removed again below.
  std::string text(xbmHeaderLength(columns, rows) + 1, '\0');
  std::snprintf(text.data(), text.size(),
                "#define xbmp_width %d\n#define xbmp_height %d\nstatic char xbmp_bits[] = {\n", columns,
                rows);
  text.pop_back();
  const int64_t total = static_cast<int64_t>(rows) * bytesPerRow;
  // Each value takes six characters with its comma, and each full line adds a newline.
  text.reserve(text.size() + total * 6 + total / kValuesPerLine + 4);
  static const char kHex[] = "0123456789abcdef";
  int64_t n = 0;
  for (int r = 0; r < rows; ++r) {
    for (int k = 0; k < bytesPerRow; ++k) {
      // Null bits produce a blank image of zero values.
      const uint8_t v = bits ? bits[r * stride + k] : 0;
      const char value[] = {' ', '0', 'x', kHex[v >> 4], kHex[v & 15]};
      text.append(value, sizeof value);
      if (++n == total) {
        text += "};";
      } else {
        text += ',';
        if (n % kValuesPerLine == 0) text += '\n';
      }
    }
  }
  // Without any values the loop never writes the closing brace.
  if (total == 0) text += "};";
  return text;
}

}  // namespace vorn

using namespace vorn;

extern "C" {

int imgXBMP(int fd, ImageHead* head) {
  const auto bytes = readFirstBytes(fd, kProbeBytes);
  if (bytes.empty()) return 0;
  // The search ends at the first zero byte, so binary files that quote such words are not taken.
  std::string text(bytes.begin(), bytes.end() - 1);
  if (const size_t zero = text.find('\0'); zero != std::string::npos) text.resize(zero);
  int width = 0, height = 0;
  if (!numberAfter(text, "_width", width) || !numberAfter(text, "_height", height)) return 0;
  // Works on a copy, so a refused file leaves the caller's head unchanged.
  ImageHead probed = *head;
  setPlainHead(probed, IMG_XBMP, PIXEL_1BIT, 1);
  probed.columns = width;
  probed.rows = height;
  // Rounds up to whole bytes, 10 pixels to 2; the 64-bit sum keeps a width near the int limit from
  // overflowing.
  probed.recordBytes = static_cast<int>((static_cast<int64_t>(width) + 7) / 8);
  probed.dataOffset = 0;
  probed.paletteSize = 2;
  // A clear bit is white and a set bit black.
  probed.palette[0][0] = probed.palette[0][1] = probed.palette[0][2] = 255;
  probed.palette[1][0] = probed.palette[1][1] = probed.palette[1][2] = 0;
  // Each value of eight pixels takes at least two characters ("0,").
  if (!plausibleHead(probed) || !claimBackedByFile(fd, int64_t{width} * height, kBelievedWholePixels, 0, 4))
    return 0;
  *head = probed;
  return 1;
}

// Answers the length of the header text, which is the offset of the first value, or -1 when
// writing fails. Given bits must hold bytesPerRow bytes for every row; null bits write a blank
// image.
int initXBMP(int fd, ImageHead* head, const unsigned char* bits, int bytesPerRow) {
  if (bits == nullptr) bytesPerRow = (head->columns - 1) / 8 + 1;
  // The file keeps the first pixel of a byte in its lowest bit; rows held the other way round
  // (swap set) are written reversed.
  std::vector<unsigned char> reversed;
  // The reversal is done on a copy because bits may be the image's live cache, which must keep its
  // own bit order.
  if (bits != nullptr && head->swap != 0) {
    reversed.assign(bits, bits + static_cast<size_t>(bytesPerRow) * head->rows);
    for (unsigned char& b : reversed) b = vorn::reverseBits(b);
    bits = reversed.data();
  }
  const std::string text = formatXbm(head->columns, head->rows, bits, bytesPerRow, bytesPerRow);
  // A shorter text than the old one must not keep the old tail.
  if (!writeAll(fd, text.data(), text.size(), 0) || ::ftruncate(fd, static_cast<off_t>(text.size())) != 0)
    return -1;
  return static_cast<int>(xbmHeaderLength(head->columns, head->rows));
}

}  // extern "C"

namespace vorn {

namespace {

std::string wholeFile(int fd) {
  const int64_t size = fileSize(fd);
  std::string text(size > 0 ? static_cast<size_t>(size) : 0, '\0');
  const ssize_t got = readAt(fd, text.data(), text.size(), 0);
  // A short read trims the text to what arrived, and a failed one leaves it empty.
  text.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return text;
}

}  // namespace

// Needs a cache with room for all rows at lineBytes each. Answers 1 when every row was filled and
// 0 otherwise.
int readXbmInto(RAMImage* image) {
  const ImageHead& head = image->imageHead;
  std::memset(image->cache, 0, static_cast<size_t>(image->lineBytes) * head.rows);
  // Slot n holds line n, so the tags let the lines be found in the cache without another read.
  for (int line = 0; line < head.rows && line < image->slots; ++line) image->slotTags[line] = line;
  const std::string text = wholeFile(image->fd);
  int64_t values = 0;
  const bool whole = parseXbmValues(text, head.rows, head.recordBytes, image->lineBytes, image->cache,
                                    image->lineBytes, &values);
  // A file cut short keeps its rows that arrived; the rest stays 0, as in a cut file of rows.
  if (!whole) {
    const int64_t claimed = static_cast<int64_t>(head.rows) * (head.recordBytes > 0 ? head.recordBytes : 1);
    claimHeld(head.path, DataClaim{.least = 0, .claimed = claimed, .held = values});
  }
  // Covers the whole cache; rows that did not arrive are zero and stay zero when reversed.
  if (head.swap != 0) {
    for (size_t i = 0; i < static_cast<size_t>(image->lineBytes) * head.rows; ++i)
      image->cache[i] = reverseBits(image->cache[i]);
  }
  return whole ? 1 : 0;
}

int probeXbm(int fd, const char*, ImageHead* head, FormatData*) {
  return imgXBMP(fd, head) ? IMG_XBMP : 0;
}

void registerXbmFormat() {
  // Static, because its address is handed to the registry and must outlive this call.
  static const FormatOps kXbm{
      .name = "XBM",
      .layout = Layout::wholeImage,
      .writeBlank = [](int fd, ImageHead* head) { return initXBMP(fd, head, nullptr, 0) < 0 ? -1 : 0; },
      .readImage = [](RAMImage* image) { cBoundary(0, [&] { return readXbmInto(image); }); },
      .writeImage =
          [](RAMImage* image) {
            // Success is a header length, not zero, so the test is for a non-negative result; the
            // boundary's -1 counts as failure.
            return cBoundary(-1, [&] {
                     return initXBMP(image->fd, &image->imageHead, image->cache, image->lineBytes);
                   }) >= 0;
          },
  };
  setFormatOps(IMG_XBMP, &kXbm);
}

}  // namespace vorn

extern "C" {
VORN_EXPORT int readXBMP(RAMImage* image) {
  return vorn::readXbmInto(image);
}
VORN_EXPORT unsigned char* writeXBMP(RAMImage* image) {
  initXBMP(image->fd, &image->imageHead, image->cache, image->lineBytes);
  return image->cache;
}
}
