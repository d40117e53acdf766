// rimage open: files by path or tag, raw files described by the defaults, and memory images.
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/command.h"
#include "display/photo.h"
#include "rimage/config.h"
#include "rimage/handlers.h"
#include "rimage/ranges.h"

namespace vorn {

namespace {

// What a memory kind imposes; negative fields keep the description's value.
struct MemoryKind {
  const char* word;
  int imageType;
  int bands;
  int pixelType;
  int paletteSize;
  int (*recordBytes)(long long columns);  // null: from the description
};

// In the order the words are compared.
constexpr MemoryKind kMemoryKinds[] = {
    {"MBIL", IMG_MBIL, -1, -1, -1, nullptr},
    {"MBSQ", IMG_MBSQ, -1, -1, -1, nullptr},
    {"MBIP", IMG_MBIP, -1, -1, -1, nullptr},
    {"MRGB32", IMG_MRGB32, 4, PIXEL_BYTE, -1, [](long long c) { return static_cast<int>(4 * c); }},
    {"MRGB24", IMG_MRGB24, 3, PIXEL_BYTE, -1,
     [](long long c) { return static_cast<int>(4 * ((24 * c + 31) / 32)); }},
    {"MRGB565", IMG_MRGB565, 3, PIXEL_BYTE, -1,
     [](long long c) { return static_cast<int>(4 * ((c + 1) / 2)); }},
    {"MRGB555", IMG_MRGB555, 3, PIXEL_BYTE, -1,
     [](long long c) { return static_cast<int>(4 * ((c + 1) / 2)); }},
    {"MRGB8", IMG_MRGB8, 1, PIXEL_BYTE, 256, [](long long c) { return static_cast<int>(4 * ((c + 3) / 4)); }},
    {"MRGB4", IMG_MRGB4, 1, PIXEL_4BITS, 16, [](long long c) { return static_cast<int>(4 * ((c + 7) / 8)); }},
    {"MRGB1", IMG_MRGB1, 1, PIXEL_1BIT, 2, [](long long c) { return static_cast<int>(4 * ((c + 31) / 32)); }},
};

const MemoryKind* findKind(const char* word) {
  for (const MemoryKind& kind : kMemoryKinds) {
    if (std::strcmp(kind.word, word) == 0) return &kind;
  }
  return nullptr;
}

void applyKind(const MemoryKind& kind, ImageHead& h) {
  h.imageType = kind.imageType;
  if (kind.bands > 0) h.bands = kind.bands;
  if (kind.pixelType > 0) h.pixelType = kind.pixelType;
  if (kind.paletteSize >= 0) h.paletteSize = kind.paletteSize;
  if (kind.recordBytes != nullptr) h.recordBytes = kind.recordBytes(h.columns);
  h.bits = pixelBits(h.pixelType);
}

// Entry i gets i / (n - 1) × 255, cut toward zero; exact in integers.
void writeTruncatedGreyRamp(ImageHead& h) {
  const int n = h.paletteSize;
  for (int i = 0; i < n && i < 256; ++i) {
    const auto grey = static_cast<unsigned char>(n > 1 ? i * 255 / (n - 1) : 0);
    h.palette[i][0] = h.palette[i][1] = h.palette[i][2] = grey;
  }
}

// The script's hold: the open's hold becomes a lock.
int answerLocked(Tcl_Interp* interp, RAMImage* image) {
  --image->openCount;
  ++image->lockCount;
  setResult(interp, image->tag);
  return TCL_OK;
}

int openFileForm(const RimgCall& call, RAMImage* found) {
  const char* id = call.argv[2];
  if (found != nullptr) {
    ++found->lockCount;
    setResult(call.interp, found->tag);
    return TCL_OK;
  }
  ImageHead copy = *call.defaults;
  const bool raw = id[0] == '@';
  int error = 0;
  RAMImage* image = raw ? openRAMImage(id, copy.path, &copy, nullptr, &error)
                        : openRAMImage(nullptr, id, nullptr, nullptr, &error);
  // A name that is no file may be a Tk photo: its pixels become the memory image "ID.photo".
  if (image == nullptr && !raw) image = rimgOpenTkPhoto(call.interp, id, &copy);
  if (image == nullptr) {
    std::string message = std::string("Error in open ") + id;
    if (raw) message += std::string(" with file: ") + copy.path;
    message += std::string(" of ") + strImgID(copy.imageType);
    Tcl_ResetResult(call.interp);
    setResultWithStoreError(call.interp, message, error);
    return TCL_ERROR;
  }
  return answerLocked(call.interp, image);
}

// Takes the layout of a template image, optionally cut to a data range of it.
int describeFromTemplate(const RimgCall& call, ImageHead& copy, bool& greyPalette) {
  const char* templateId = call.argv[4];
  int error = 0;
  RAMImage* image = openRAMImage(templateId, templateId, nullptr, nullptr, &error);
  if (image == nullptr) {
    setResultWithStoreError(call.interp, std::string("Fail to open the template: ") + templateId, error);
    return TCL_ERROR;
  }
  copy = image->imageHead;
  closeRAMImage(image, nullptr);
  if (copy.paletteSize > 0) greyPalette = false;
  if (call.argc == 6) {
    DataBox box;
    if (!rimgParseDataRange(call.argv[5], copy.columns, copy.rows, copy.bands, box)) {
      setResult(call.interp, "Invalid data range");
      return TCL_ERROR;
    }
    copy.columns = std::abs(box.lastColumn - box.firstColumn) + 1;
    copy.rows = std::abs(box.lastRow - box.firstRow) + 1;
    copy.bands = std::abs(box.lastBand - box.firstBand) + 1;
  }
  return TCL_OK;
}

int openMemoryForm(const RimgCall& call, RAMImage* found) {
  const char* id = call.argv[2];
  const MemoryKind* kind = findKind(call.argv[3]);
  if (kind == nullptr) {
    setResult(call.interp, "Invalid image ID for a memory resident rimage.\n");
    return TCL_ERROR;
  }
  if (found != nullptr && found->imageHead.imageType != kind->imageType) {
    setResult(call.interp, "Incompatible rimage ID.\n");
    return TCL_ERROR;
  }
  if (found != nullptr && call.argc == 4) {
    ++found->lockCount;
    setResult(call.interp, found->tag);
    return TCL_OK;
  }
  const int words = call.argc - 4;
  const bool templateForm = words >= 1 && words <= 2 && call.argv[4][0] != '-';
  ImageHead copy = *call.defaults;
  bool greyPalette = true;
  if (templateForm) {
    if (describeFromTemplate(call, copy, greyPalette) != TCL_OK) return TCL_ERROR;
  } else if (words >= 1) {
    if (found != nullptr) {
      copy = found->imageHead;
    } else {
      copy.imageType = kind->imageType;
    }
    // A single option word has no value and is ignored.
    if (words >= 2) {
      if (rimgConfigParams(&copy, call.interp, words, call.argv + 4) != TCL_OK) return TCL_ERROR;
      if (copy.imageType != kind->imageType) {
        setResult(call.interp, "conflicting -imgid option");
        return TCL_ERROR;
      }
    }
  }
  applyKind(*kind, copy);
  if (greyPalette) writeTruncatedGreyRamp(copy);
  int error = 0;
  RAMImage* image = openRAMImage(id, nullptr, &copy, nullptr, &error);
  if (image == nullptr) {
    setResultWithStoreError(call.interp, "Error in creating a new memory resident rimage.\n", error);
    return TCL_ERROR;
  }
  --image->openCount;
  std::strncpy(image->imageHead.path, id, VORN_PATH_MAX - 1);
  image->imageHead.path[VORN_PATH_MAX - 1] = '\0';
  updateClient(image, nullptr, 1);
  ++image->lockCount;
  setResult(call.interp, image->tag);
  return TCL_OK;
}

}  // namespace

int rimgOpen(const RimgCall& call) {
  if (call.argc < 3) {
    setResult(call.interp, usageOf(call, " FILE|TAG [imgID [[template [dataRange]] | options]]"));
    return TCL_ERROR;
  }
  const char* id = call.argv[2];
  RAMImage* found = getRAMImageByName(id);
  if (found == nullptr) found = getRAMImageByTag(id);
  return call.argc == 3 ? openFileForm(call, found) : openMemoryForm(call, found);
}

}  // namespace vorn
