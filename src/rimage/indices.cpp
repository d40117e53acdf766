// rimage getIndices and setIndices: palette entries of an image, and writing them to its file.
#include <cstdio>
#include <string>
#include <utility>

#include "core/command.h"
#include "rimage/handlers.h"
#include "vorn/formats.h"

namespace vorn {

namespace {

// Highest index a getIndices word may name, inclusive. The listing without index words stops there
// too, even if paletteSize is larger.
constexpr int kMaxIndex = 255;

bool isColour(int value) {
  return value >= 0 && value <= 255;
}

// "a" or "a-b" within 0 … 255, in ascending order.
bool readIndexRange(const char* word, int& first, int& last) {
  // sscanf returns how many numbers it read. "7" gives 1 and leaves last unset, so it is copied
  // from first; "9-4" gives 2 and is swapped below to 4 and 9. Text without a leading number gives
  // 0 and an empty word gives EOF, both below 1.
  const int numbers = std::sscanf(word, "%d-%d", &first, &last);
  if (numbers < 1) return false;
  if (numbers == 1) last = first;
  if (first < 0 || first > kMaxIndex || last < 0 || last > kMaxIndex) return false;
  if (first > last) std::swap(first, last);
  return true;
}

// Adds one entry as a single list element of four numbers, index first, in the order that a
// setIndices word takes them.
void appendEntry(Tcl_Interp* interp, const ImageHead& h, int index) {
  const std::string element = std::to_string(index) + " " + std::to_string(h.palette[index][0]) + " " +
                              std::to_string(h.palette[index][1]) + " " + std::to_string(h.palette[index][2]);
  appendResultElement(interp, element);
}

// One word of setIndices: "first-last r g b" or "index r g b".
bool applyColourWord(const char* word, ImageHead& h) {
  int first, last, red, green, blue;
  // The range form has to be tried first. The four-number form would read "5-7 1 2 3" as index 5
  // with red -7, while "5 1 2 3" stops this form at the missing hyphen and falls through to the
  // other.
  if (std::sscanf(word, "%d-%d %d %d %d", &first, &last, &red, &green, &blue) != 5) {
    if (std::sscanf(word, "%d %d %d %d", &first, &red, &green, &blue) != 4) return false;
    last = first;
  }
  if (first > last) std::swap(first, last);
  // Once the ends are in order, one check at each end covers the whole range. With 16 entries,
  // "14-16 0 0 0" is refused before the loop touches entry 14.
  if (first < 0 || last >= h.paletteSize || !isColour(red) || !isColour(green) || !isColour(blue))
    return false;
  for (int i = first; i <= last; ++i) {
    h.palette[i][0] = static_cast<unsigned char>(red);
    h.palette[i][1] = static_cast<unsigned char>(green);
    h.palette[i][2] = static_cast<unsigned char>(blue);
  }
  return true;
}

}  // namespace

int rimgGetIndices(const RimgCall& call) {
  if (call.argc < 3) {
    setResult(call.interp, std::string("Usage: ") + call.argv[0] + " getIndices imgid [index]");
    return TCL_ERROR;
  }
  OpenedImage image(call.argv[2]);
  if (image.get() == nullptr) {
    setResultWithStoreError(call.interp, std::string("Error in open ") + call.argv[2], image.error());
    return TCL_ERROR;
  }
  const ImageHead& h = image.get()->imageHead;
  // The entries are appended one by one, so the result must start empty. An image without a
  // palette answers with this empty result and TCL_OK.
  Tcl_ResetResult(call.interp);
  if (h.paletteSize <= 0) return TCL_OK;
  if (call.argc == 3) {
    for (int i = 0; i < h.paletteSize && i <= kMaxIndex; ++i) appendEntry(call.interp, h, i);
    return TCL_OK;
  }
  // Words are answered in the order given, and overlapping ranges repeat their entries.
  for (int w = 3; w < call.argc; ++w) {
    int first, last;
    if (!readIndexRange(call.argv[w], first, last)) {
      setResult(call.interp, "Invalid index.");
      return TCL_ERROR;
    }
    for (int i = first; i <= last; ++i) appendEntry(call.interp, h, i);
  }
  return TCL_OK;
}

int rimgSetIndices(const RimgCall& call) {
  if (call.argc < 3) {
    setResult(call.interp, std::string("Usage: ") + call.argv[0] + " setIndices imgid {index r g b} ...");
    return TCL_ERROR;
  }
  OpenedImage image(call.argv[2]);
  if (image.get() == nullptr) {
    setResultWithStoreError(call.interp, std::string("Error in open ") + call.argv[2], image.error());
    return TCL_ERROR;
  }
  RAMImage* target = image.get();
  if (target->imageHead.paletteSize <= 0) {
    setResult(call.interp, "Not a color index image.");
    return TCL_ERROR;
  }
  for (int w = 3; w < call.argc; ++w) {
    if (!applyColourWord(call.argv[w], target->imageHead)) {
      setResult(call.interp, "Invalid color index specification.");
      return TCL_ERROR;
    }
  }
  // The colour words change the palette held in memory; this one call then passes it on for the
  // file. Without colour words the palette goes out as it stands.
  const int written = updateImageIndices(target->fd, &target->imageHead, target->formatData);
  setResult(call.interp, std::to_string(written));
  return TCL_OK;
}

}  // namespace vorn
