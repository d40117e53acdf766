/*
 * Copies the red, green and blue samples of a Tk photo into a new three-band byte image opened
 * with openRAMImage. One entry point takes the name of an existing photo. The other evaluates a
 * Tcl command that creates a photo, hands its name to the first and deletes the photo again. Both
 * return null on failure.
 */
#include "display/configure/photo.h"

#include "core/preserve.h"
#include "display/ports.h"

#include <tk.h>

#include <cstring>
#include <string>
#include <vector>

extern "C" {

RAMImage* rimgOpenTkPhoto(Tcl_Interp* interp, const char* photoName, const ImageHead* templateHead) {
  Tk_PhotoHandle photo = Tk_FindPhoto(interp, photoName);
  if (photo == nullptr) return nullptr;
  Tk_PhotoImageBlock block;
  Tk_PhotoGetImage(photo, &block);
  if (block.width <= 0 || block.height <= 0 || block.pixelPtr == nullptr) return nullptr;
  // Fields not set below keep the template's values.
  ImageHead head = *templateHead;
  head.pixelType = PIXEL_BYTE;
  head.imageType = IMG_MBSQ;
  head.bits = 8;
  head.rows = block.height;
  head.columns = block.width;
  head.bands = 3;
  head.recordBytes = block.width;
  head.paletteSize = 0;
  head.background = -1;
  head.dataFd = -1;
  head.volumes = 0;
  head.swap = 0;
  head.top = head.left = 0;
  const std::string tag = std::string(photoName) + ".photo";
  // Refused before anything is opened, so the tag and its terminator stay within VORN_PATH_MAX.
  if (tag.size() >= VORN_PATH_MAX) return nullptr;
  int err = 0;
  RAMImage* image = openRAMImage(tag.c_str(), nullptr, &head, nullptr, &err);
  if (image == nullptr) return nullptr;
  vorn::copyPath(image->imageHead.path, tag.c_str());
  std::vector<unsigned char> line(static_cast<size_t>(block.width));
  for (int c = 0; c < 3; ++c) {
    for (int j = 0; j < block.height; ++j) {
      // With pixelSize 4 and offset[2] 2, the blue sample of column 5 is byte 22 of its row. Alpha
      // is not read.
      const unsigned char* src = block.pixelPtr + static_cast<size_t>(j) * block.pitch + block.offset[c];
      for (int i = 0; i < block.width; ++i) line[i] = src[static_cast<size_t>(i) * block.pixelSize];
      putByteBILData(image, j, 0, block.width, c, line.data());
    }
  }
  return image;
}

RAMImage* rimgOpenByTkPhoto(Tcl_Interp* interp, const char* option, const char* value,
                            const ImageHead* templateHead) {
  // Built as a list, so a value with spaces or brackets stays one word.
  Tcl_Obj* words[4] = {Tcl_NewStringObj("image", -1), Tcl_NewStringObj("create", -1),
                       Tcl_NewStringObj("photo", -1), nullptr};
  Tcl_Obj* script = Tcl_NewListObj(3, words);
  Tcl_ListObjAppendElement(nullptr, script, Tcl_NewStringObj(option, -1));
  Tcl_ListObjAppendElement(nullptr, script, Tcl_NewStringObj(value, -1));
  Tcl_IncrRefCount(script);
  const vorn::Preserved holdInterp(interp);
  RAMImage* image = nullptr;
  if (Tcl_EvalObjEx(interp, script, TCL_EVAL_GLOBAL) != TCL_OK) {
    Tcl_ResetResult(interp);
  } else {
    // A copy, because evaluating the delete command replaces the interpreter's result.
    const std::string photo = Tcl_GetStringResult(interp);
    image = rimgOpenTkPhoto(interp, photo.c_str(), templateHead);
    // Runs even when the copy failed, so no temporary photo stays behind.
    Tcl_Obj* remove = Tcl_NewListObj(0, nullptr);
    for (const char* word : {"image", "delete", photo.c_str()}) {
      Tcl_ListObjAppendElement(nullptr, remove, Tcl_NewStringObj(word, -1));
    }
    Tcl_IncrRefCount(remove);
    Tcl_EvalObjEx(interp, remove, TCL_EVAL_GLOBAL);
    Tcl_DecrRefCount(remove);
    Tcl_ResetResult(interp);
  }
  Tcl_DecrRefCount(script);
  return image;
}

}  // extern "C"
