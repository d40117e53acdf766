// Pixel values written as text, in band-sequential, band-interleaved-by-line or
// band-interleaved-by-pixel order, into a rectangle of an image.
#include <algorithm>
#include <cstdlib>
#include <cstring>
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

void writeBlock(RAMImage* image, const Block& b, const std::vector<float>& v) {
  const int s = b.start - 1;
  const int last = std::min(s + b.bands, image->imageHead.bands);
  const size_t w = static_cast<size_t>(b.width);
  for (int line = 0; line < b.height; ++line) {
    const int row = b.y + line;
    if (row >= image->imageHead.rows) break;  // rows past the image are left out
    if (b.layout == kBip) {
      putFloatBIPData(image, s, b.bands, row, b.x, b.width, v.data() + line * w * b.bands);
      continue;
    }
    for (int band = s; band < last; ++band) {
      const size_t k = static_cast<size_t>(band - s);
      const size_t at =
          b.layout == kBsq ? (k * b.height + line) * w : (line * static_cast<size_t>(b.bands) + k) * w;
      putFloatBILData(image, row, b.x, b.width, band, v.data() + at);
    }
  }
}

}  // namespace

extern "C" {

[[gnu::visibility("default")]] int parseASCIIData(RAMImage* image, const char* text) {
  if (image == nullptr || text == nullptr) return 0;
  const char* cursor = text;
  Block b;
  if (!readHeader(cursor, image->imageHead.bands, b)) return 0;
  const long long count = static_cast<long long>(b.width) * b.height * b.bands;
  std::vector<float> values;
  try {
    values.resize(static_cast<size_t>(count));
  } catch (...) {
    vorn::printError("Malloc error in parseASCIIData\n");
    return 0;
  }
  long long n = 0;
  for (; n < count; ++n) {
    const std::string_view token = nextToken(cursor);
    if (token.empty()) break;
    cursor += token.size();
    values[static_cast<size_t>(n)] = tokenFloat(token);
  }
  // Missing values repeat the last one, cut to an integer.
  const float fill =
      n > 0 ? static_cast<float>(static_cast<long long>(values[static_cast<size_t>(n - 1)])) : 0.0f;
  std::fill(values.begin() + n, values.end(), fill);
  const int palette = image->imageHead.paletteSize;
  if (palette > 0) {
    for (float& v : values) v = std::clamp(v, 0.0f, static_cast<float>(palette - 1));
  }
  writeBlock(image, b, values);
  return 1;
}

}  // extern "C"
