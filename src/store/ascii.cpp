// Pixel values written as text, in band-sequential, band-interleaved-by-line or
// band-interleaved-by-pixel order, into a rectangle of an image.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "core/console.h"
#include "vorn/image.h"

namespace {

bool isSeparator(char c) {
  return c == ' ' || c == '\n';  // tabs belong to a token
}

// The next token of the text (cursor moved to its first character), empty at the end.
std::string_view nextToken(const char*& cursor) {
  while (*cursor != '\0' && isSeparator(*cursor)) ++cursor;
  const char* end = cursor;
  while (*end != '\0' && !isSeparator(*end)) ++end;
  return {cursor, static_cast<size_t>(end - cursor)};
}

int tokenInt(std::string_view token) {
  return std::atoi(std::string(token).c_str());
}

float tokenFloat(std::string_view token) {
  return static_cast<float>(std::strtod(std::string(token).c_str(), nullptr));
}

enum Layout { kBsq, kBil, kBip };

struct Block {
  int layout = kBsq;
  int start = 0, bands = 0, x = 0, y = 0, width = 0, height = 0;
};

bool readHeader(const char*& cursor, int imageBands, Block& b) {
  const std::string_view word = nextToken(cursor);
  cursor += word.size();
  if (word.size() != 3) return vorn::printError("Error in parsing imgid\n"), false;
  if (word == "BSQ") {
    b.layout = kBsq;
  } else if (word == "BIL") {
    b.layout = kBil;
  } else if (word == "BIP") {
    b.layout = kBip;
  } else {
    return vorn::printError("imgid must be BSQ or BIL or BIP\n"), false;
  }
  struct Field {
    int* value;
    int least;  // the smallest value accepted
    const char* message;
  } fields[] = {
      {&b.start, 1, "Error in parsing startBand\n"},
      {&b.bands, 1, "Error in parsing nbands\n"},
      {&b.x, 0, "Error in parsing x\n"},
      {&b.y, 0, "Error in parsing y\n"},
      {&b.width, 1, "Error in parsing width\n"},
      {&b.height, 1, "Error in parsing height\n"},
  };
  for (const Field& f : fields) {
    const std::string_view token = nextToken(cursor);
    cursor += token.size();
    *f.value = token.empty() ? f.least - 1 : tokenInt(token);
    const bool above = f.value == &b.start && *f.value > imageBands;
    if (token.empty() || *f.value < f.least || above) return vorn::printError("%s", f.message), false;
  }
  return true;
}

// The values of a block in text order. The header may claim more than the text gives: the
// missing ones repeat the last value given, cut to an integer, and are never stored.
// Positions are computed wide, so that no claimed size can wrap them into the given values.
using Position = unsigned __int128;
struct Values {
  std::vector<float> given;
  float fill = 0;
  float at(Position i) const { return i < given.size() ? given[static_cast<size_t>(i)] : fill; }
};

// Rows, columns and bands past the image are left out.
void writeBlock(RAMImage* image, const Block& b, const Values& v) {
  const ImageHead& h = image->imageHead;
  const int s = b.start - 1;
  if (b.x >= h.columns || s >= h.bands) return;
  const int width = std::min(b.width, h.columns - b.x);
  const int inside = std::min(b.bands, h.bands - s);
  const Position w = static_cast<Position>(b.width), nb = static_cast<Position>(b.bands);
  std::vector<float> row(static_cast<size_t>(width) * static_cast<size_t>(b.layout == kBip ? inside : 1));
  for (int line = 0; line < b.height; ++line) {
    const int r = b.y + line;
    if (r >= h.rows) break;
    const Position l = static_cast<Position>(line);
    if (b.layout == kBip) {
      for (size_t c = 0; c < static_cast<size_t>(width); ++c) {
        for (size_t k = 0; k < static_cast<size_t>(inside); ++k)
          row[c * inside + k] = v.at((l * w + c) * nb + k);
      }
      putFloatBIPData(image, s, inside, r, b.x, width, row.data());
      continue;
    }
    for (size_t k = 0; k < static_cast<size_t>(inside); ++k) {
      const Position first =
          b.layout == kBsq ? (k * static_cast<Position>(b.height) + l) * w : (l * nb + k) * w;
      for (size_t c = 0; c < row.size(); ++c) row[c] = v.at(first + c);
      putFloatBILData(image, r, b.x, width, s + static_cast<int>(k), row.data());
    }
  }
}

// Values past the text are never read, so a product beyond the integer range stands for "all".
long long claimedCount(const Block& b) {
  long long count = 0;
  if (__builtin_mul_overflow(static_cast<long long>(b.width), b.height, &count) ||
      __builtin_mul_overflow(count, static_cast<long long>(b.bands), &count)) {
    return std::numeric_limits<long long>::max();
  }
  return count;
}

}  // namespace

extern "C" {

VORN_EXPORT int parseASCIIData(RAMImage* image, const char* text) {
  if (image == nullptr || text == nullptr) return 0;
  const char* cursor = text;
  Block b;
  if (!readHeader(cursor, image->imageHead.bands, b)) return 0;
  const long long count = claimedCount(b);
  Values values;
  try {
    for (long long n = 0; n < count; ++n) {
      const std::string_view token = nextToken(cursor);
      if (token.empty()) break;
      cursor += token.size();
      values.given.push_back(tokenFloat(token));
    }
  } catch (const std::bad_alloc&) {
    vorn::printError("Malloc error in parseASCIIData\n");
    return 0;
  }
  if (!values.given.empty()) values.fill = std::trunc(values.given.back());
  const int palette = image->imageHead.paletteSize;
  if (palette > 0) {
    const auto clamp = [&](float x) { return std::clamp(x, 0.0f, static_cast<float>(palette - 1)); };
    for (float& x : values.given) x = clamp(x);
    values.fill = clamp(values.fill);
  }
  writeBlock(image, b, values);
  return 1;
}

}  // extern "C"
