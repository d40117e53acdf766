// The PPM format module: the probe and header writer of binary grey ("P5") and colour ("P6") files,
// whose samples the line cache reads as pixel rows.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/console.h"
#include "core/file.h"
#include "formats/head.h"
#include "formats/registry.h"
#include "formats/textimage.h"

namespace vorn {

namespace {

constexpr size_t kMaxTokenText = 32;  // the four tokens joined by blanks
constexpr size_t kHeaderScan = 512;
constexpr int kMaxSample = 255;

// Any white space separates header fields, as in every other reader.
bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The first wanted header tokens and the count of bytes up to and including the one after the
// last of them.
bool scanTokens(std::span<const uint8_t> bytes, size_t wanted, std::vector<std::string>& tokens,
                size_t& consumed) {
  size_t i = 0, text = 0;
  std::string token;
  bool comment = false;
  while (i < bytes.size()) {
    const char c = static_cast<char>(bytes[i++]);
    if (comment) {
      comment = c != '\n' && c != '\r';
      continue;
    }
    if (isBlank(c)) {
      if (token.empty()) continue;
      tokens.push_back(token);
      text += token.size() + (tokens.size() > 1 ? 1 : 0);
      token.clear();
      if (text > kMaxTokenText) return false;
      if (tokens.size() == wanted) {
        consumed = i;
        return true;
      }
      continue;
    }
    if (c == '#' && token.empty()) {
      comment = true;
      continue;
    }
    token += c;
    if (token.size() > kMaxTokenText) return false;
  }
  return false;
}

bool toInt(const std::string& token, int& value) {
  char* end = nullptr;
  const long parsed = std::strtol(token.c_str(), &end, 10);
  if (end == token.c_str() || parsed < 0 || parsed > INT32_MAX) return false;
  value = static_cast<int>(parsed);
  return true;
}

// The variants of the magic that this reader does not take, with what they hold.
const char* unsupportedVariant(const std::string& magic) {
  if (magic == "P1" || magic == "P2" || magic == "P3") return "text samples";
  if (magic == "P4") return "packed bitmap samples";
  return nullptr;
}

// 1 with head filled, 0 when the file is no PPM, -1 (after a message) for a variant not read.
int probe(int fd, ImageHead& head) {
  const auto bytes = readFirstBytes(fd, kHeaderScan);
  std::vector<std::string> tokens;
  size_t consumed = 0;
  // Bitmaps (P1, P4) have no maximum: their header ends after the height.
  const bool bitmap = bytes.size() >= 2 && bytes[0] == 'P' && (bytes[1] == '1' || bytes[1] == '4');
  if (!scanTokens(bytes, bitmap ? 3 : 4, tokens, consumed)) return 0;
  const int bands = tokens[0] == "P6" ? 3 : tokens[0] == "P5" ? 1 : 0;
  int width = 0, height = 0, maximum = 0;
  if (!toInt(tokens[1], width) || !toInt(tokens[2], height) || (!bitmap && !toInt(tokens[3], maximum)))
    return 0;
  if (const char* variant = unsupportedVariant(tokens[0])) {
    printError("Can't read PPM with %s (%s)\n", variant, tokens[0].c_str());
    return -1;
  }
  if (bands == 0) return 0;
  // Samples above 255 take two bytes each, which this reader does not hold.
  if (maximum < 1 || maximum > kMaxSample) {
    printError("Can't read PPM with a maximum sample value of %d\n", maximum);
    return -1;
  }
  ImageHead probed = head;
  setPlainHead(probed, IMG_PPM, PIXEL_BYTE, bands);
  probed.rows = height;
  probed.columns = width;
  probed.dataOffset = static_cast<int>(consumed);
  const int64_t record = static_cast<int64_t>(width) * bands;
  if (record > INT32_MAX) return 0;
  probed.recordBytes = static_cast<int>(record);
  if (!plausibleHead(probed)) return 0;
  head = probed;
  return 1;
}

}  // namespace

}  // namespace vorn

using namespace vorn;

extern "C" {

int imgPPM(int fd, ImageHead* head) {
  return probe(fd, *head) > 0 ? 1 : 0;
}

int initPPMHead(int fd, ImageHead* head) {
  if (head->bands != 1 && head->bands != 3) return -1;
  char text[64];
  const int length = std::snprintf(text, sizeof text, "%s\n%d %d\n255\n", head->bands == 3 ? "P6" : "P5",
                                   head->columns, head->rows);
  if (head->dataOffset <= 0) head->dataOffset = length;
  if (head->dataOffset < length) return -1;
  std::string bytes(text, length);
  bytes.append(static_cast<size_t>(head->dataOffset - length), ' ');
  head->pixelType = PIXEL_BYTE;
  head->bits = 8;
  head->imageType = IMG_PPM;
  head->recordBytes = head->columns * head->bands;
  head->paletteSize = 0;
  head->swap = 0;
  return writeAll(fd, bytes.data(), bytes.size(), 0) ? head->dataOffset : -1;
}

}  // extern "C"

namespace vorn {

int probePpm(int fd, const char*, ImageHead* head, FormatData*) {
  const int result = probe(fd, *head);
  return result > 0 ? IMG_PPM : result;
}

void registerPpmFormat() {
  static const FormatOps kPpm{
      .name = "PPM", .layout = Layout::pixelRows, .writeHeader = [](int fd, int, ImageHead* head) {
        // A new file's samples follow its header: a template's offset would pad it.
        head->dataOffset = 0;
        return initPPMHead(fd, head);
      }};
  setFormatOps(IMG_PPM, &kPpm);
}

}  // namespace vorn
