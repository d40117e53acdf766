// rimage open: files by path or tag, raw files described by the defaults, and memory images.
#include <tk.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/command.h"
#include "display/configure/photo.h"
#include "rimage/config.h"
#include "rimage/handlers.h"
#include "rimage/ranges.h"
#include "store/image_types.h"
#include "store/store.h"

namespace vorn {

namespace {

// The kind words of a memory image are the names of the memory image types (image_types.h).
int kindOf(const char* word) {
  const int type = parseImgID(word);
  return type > 0 && imageTypeRule(type).memory ? type : 0;
}

// What a memory kind imposes: the layout an open image of the type holds (three byte bands over
// packed 16-bit pixels), packed rows padded to 4 bytes, and the palette of an index type; the
// unpacked kinds (MBSQ, MBIL, MBIP) and a colour kind's palette keep the description's values.
void applyKind(int imageType, ImageHead& h) {
  const ImageTypeRule& rule = imageTypeRule(imageType);
  h.imageType = imageType;
  if (heldBands(rule) != 0) h.bands = heldBands(rule);
  if (heldPixelType(rule) != 0) h.pixelType = heldPixelType(rule);
  if (rule.palette == PaletteRule::fixed) h.paletteSize = indexLevels(h.pixelType);
  if (rule.packedBits != 0) h.recordBytes = static_cast<int>(paddedPackedRow(rule, h.columns));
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
  // Photos live with the main window; once it is destroyed there are none to look up.
  if (image == nullptr && !raw && Tk_MainWindow(call.interp) != nullptr) {
    image = rimgOpenTkPhoto(call.interp, id, &copy);
  }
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
  const int kindType = kindOf(call.argv[3]);
  if (kindType == 0) {
    setResult(call.interp, "Invalid image ID for a memory resident rimage.\n");
    return TCL_ERROR;
  }
  if (found != nullptr && found->imageHead.imageType != kindType) {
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
      copy.imageType = kindType;
    }
    // A single option word has no value and is ignored.
    if (words >= 2) {
      if (rimgConfigParams(&copy, call.interp, words, call.argv + 4) != TCL_OK) return TCL_ERROR;
      if (copy.imageType != kindType) {
        setResult(call.interp, "conflicting -imgid option");
        return TCL_ERROR;
      }
    }
  }
  applyKind(kindType, copy);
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
