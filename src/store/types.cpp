// The names of pixel, image and map types, the bits of each pixel type and the error texts.
#include <cstring>
#include <string>

#include "core/console.h"
#include "store/image_types.h"
#include "store/store.h"
#include "vorn/image.h"

namespace {

// Translates the codes of pixel, image and map types to names and back, and error codes to texts.
// Parsers search by exact, case-sensitive comparison and answer -1 for a null or unmatched name.
// In the other direction pixel, map and error codes are range-checked before they index a table
// here, while image types are looked up through imageTypeRule.
constexpr int kPixelTypes = 10;
constexpr int kImageTypes = vorn::kImageTypeCount;
constexpr int kMapTypes = 64;
constexpr int kUtmZones = 59;
constexpr int kErrorCodes = 9;

// Indexed by the same codes as STRINGPIXELID, so the two orders must stay in step: entry 7 is 16
// bits there and "USHORT" here.
constexpr int kPixelBits[kPixelTypes] = {0, 1, 4, 8, 16, 32, 32, 16, 32, 8};

// Map names by code: UNKNOWN, GRID, UTM, UTM1..UTM59, POLAR, DICOM.
const std::string& mapName(int code) {
  // The table is built once, on the first call. The lambda returns a pointer to its static array,
  // so the strings outlive the call.
  static const auto names = [] {
    static std::string table[kMapTypes];
    table[0] = "UNKNOWN";
    table[1] = "GRID";
    table[2] = "UTM";
    // Zone 1 lands at index 3 and zone 59 at 61, just below POLAR at 62.
    for (int zone = 1; zone <= kUtmZones; ++zone) table[zone + 2] = "UTM" + std::to_string(zone);
    table[62] = "POLAR";
    table[63] = "DICOM";
    return table;
  }();
  // No range check here: callers must pass 0 to kMapTypes - 1.
  return names[code];
}

}  // namespace

int vorn::indexLevels(int pixelType) {
  switch (pixelType) {
    case PIXEL_1BIT:
      return 2;
    case PIXEL_4BITS:
      return 16;
    case PIXEL_BYTE:
      return 256;
    default:
      return 0;
  }
}

extern "C" {

VORN_EXPORT const char* STRINGPIXELID[kPixelTypes + 1] = {
    "UNKNOWN", "1BIT", "4BITS", "BYTE", "SHORT", "LONG", "FLOAT", "USHORT", "ULONG", "SBYTE", nullptr};

VORN_EXPORT const char* ramErrorStr[kErrorCodes] = {"",
                                                    "Memory allocation error",
                                                    "Unknown image type",
                                                    "Open image file error",
                                                    "Error in modifying a system RAMIMG",
                                                    "File already exists",
                                                    "Error in creating a file",
                                                    "",
                                                    "Unable to handle the image"};

VORN_EXPORT int parsePixelID(const char* name) {
  if (name == nullptr) return -1;
  // Starts at 1, so the name "UNKNOWN" answers -1 and not code 0; parseImgID does search from 0.
  for (int code = 1; code < kPixelTypes; ++code) {
    if (std::strcmp(name, STRINGPIXELID[code]) == 0) return code;
  }
  return -1;
}

VORN_EXPORT const char* strPixelID(int code) {
  return code >= 0 && code < kPixelTypes ? STRINGPIXELID[code] : "UNKNOWN";
}

VORN_EXPORT int parseImgID(const char* name) {
  if (name == nullptr) return -1;
  for (int code = 0; code < kImageTypes; ++code) {
    if (std::strcmp(name, vorn::imageTypeRule(code).name) == 0) return code;
  }
  return -1;
}

VORN_EXPORT const char* strImgID(int code) {
  return vorn::imageTypeRule(code).name;
}

VORN_EXPORT int parseMapID(const char* name) {
  if (name == nullptr) return -1;
  for (int code = 1; code < kMapTypes; ++code) {
    if (mapName(code) == name) return code;
  }
  return -1;
}

VORN_EXPORT const char* strMapID(int code) {
  // The pointer belongs to the static table, so callers may keep it but must not free it.
  return code >= 0 && code < kMapTypes ? mapName(code).c_str() : "UNKNOWN";
}

VORN_EXPORT int pixelBits(int pixelType) {
  return pixelType >= 0 && pixelType < kPixelTypes ? kPixelBits[pixelType] : 0;
}

VORN_EXPORT int isMemoryImageType(int imageType) {
  return vorn::imageTypeRule(imageType).memory ? 1 : 0;
}

VORN_EXPORT const char* ramimgError(int code) {
  return code >= 0 && code < kErrorCodes ? ramErrorStr[code] : "";
}

VORN_EXPORT void ramimgErrorReport(int code) {
  const char* text = ramimgError(code);
  // The text goes in as an argument, so a percent sign in it would not be read as a format.
  if (*text != '\0') vorn::printError("%s\n", text);
}

}  // extern "C"
