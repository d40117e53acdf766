// Tk photos made for and filled from memory images, the lookup of commands and photos by
// name, and window positions on the screen.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/command.h"
#include "display/dump/capture.h"
#include "display/ports.h"
#include "vorn/comb.h"

using namespace vorn;

extern "C" {

// Returns null when no such command exists. The name may belong to any command, so the caller must
// know what type the pointer has.
ClientData getTclCmdClient(Tcl_Interp* interp, const char* name) {
  Tcl_CmdInfo info;
  if (!Tcl_GetCommandInfo(interp, name, &info)) return nullptr;
  return info.clientData;
}

Tk_PhotoHandle getTkPhotoHandle(Tcl_Interp* interp, const char* name) {
  return Tk_FindPhoto(interp, name);
}

// name is both input and output: an empty string lets Tk choose the photo's name, and the buffer
// then receives the name really used, so it must be writable and have room for it.
RAMImage* rimgCreateTkPhoto(Tcl_Interp* interp, char* name, ImageHead* head) {
  const char* words[4] = {"image", "create", "photo", name};
  if (combEvalVar(nullptr, interp, name[0] != 0 ? 4 : 3, words) != TCL_OK) return nullptr;
  // Copied out at once, because the interpreter's result is overwritten by the next command.
  const std::string photo = Tcl_GetStringResult(interp);
  copyPath(name, photo.c_str());
  const std::string tag = photo + ".ramimg";
  if (tag.size() >= VORN_PATH_MAX) return nullptr;
  // The path is set on a copy, so the caller's head stays as it was.
  ImageHead h = *head;
  copyPath(h.path, tag.c_str());
  int err = 0;
  return openRAMImage(tag.c_str(), nullptr, &h, nullptr, &err);
}

// Returns 0 on success and 1 when the photo does not exist or Tk refuses the size or the data.
int rimgPutTkPhoto(Tcl_Interp* interp, RAMImage* image, const char* photoName) {
  Tk_PhotoHandle photo = Tk_FindPhoto(interp, photoName);
  if (photo == nullptr) return 1;
  const ImageHead& h = image->imageHead;
  const int w = h.columns, rows = h.rows;
  if (Tk_PhotoSetSize(interp, photo, w, rows) != TCL_OK) return 1;
  // Three full planes, one after the other, so that band rows can be read straight into place
  // without interleaving.
  std::vector<unsigned char> block(static_cast<size_t>(w) * rows * 3);
  std::vector<unsigned char> line(static_cast<size_t>(w));
  const size_t plane = static_cast<size_t>(w) * rows;
  for (int r = 0; r < rows; ++r) {
    unsigned char* out[3];
    for (int k = 0; k < 3; ++k) out[k] = block.data() + k * plane + static_cast<size_t>(r) * w;
    if (h.paletteSize > 0) {
      // A palette image is read from band 0 alone, and each index is spread to its three colour
      // components.
      getByteBILData(image, r, 0, w, 0, line.data());
      for (int i = 0; i < w; ++i) {
        for (int k = 0; k < 3; ++k) out[k][i] = h.palette[line[i]][k];
      }
    } else {
      // A band the image lacks repeats its last, so a grey image fills all three planes.
      for (int k = 0; k < 3; ++k) getByteBILData(image, r, 0, w, std::min(k, h.bands - 1), out[k]);
    }
  }
  Tk_PhotoImageBlock b;
  b.pixelPtr = block.data();
  b.width = w;
  b.height = rows;
  b.pitch = w;
  // Neighbouring pixels of a plane are one byte apart, and the offsets lead from plane to plane:
  // for a 4 by 2 image they are 0, 8 and 16. An alpha offset equal to the red one tells Tk that
  // there is no alpha.
  b.pixelSize = 1;
  b.offset[0] = 0;
  b.offset[1] = static_cast<int>(plane);
  b.offset[2] = static_cast<int>(2 * plane);
  b.offset[3] = 0;
  if (Tk_PhotoPutBlock(interp, photo, &b, 0, 0, w, rows, TK_PHOTO_COMPOSITE_SET) != TCL_OK) return 1;
  return 0;
}

// Leaves the four outputs untouched when the path names no window, so the caller has to set them
// beforehand, as winGeometry does.
void winFrame(Tcl_Interp* interp, const char* path, int* x, int* y, int* width, int* height) {
  Tk_Window main = Tk_MainWindow(interp);
  Tk_Window win = main != nullptr ? Tk_NameToWindow(interp, path, main) : nullptr;
  // Tk_NameToWindow leaves a message in the interpreter on failure, which must not show up as a
  // command's result.
  Tcl_ResetResult(interp);
  if (win == nullptr) return;
  while (!Tk_IsTopLevel(win) && Tk_Parent(win) != nullptr) win = Tk_Parent(win);
  Tk_GetRootCoords(win, x, y);
  *width = Tk_Width(win);
  *height = Tk_Height(win);
}

// Flag 1 asks for the toplevel around the window, flag 2 for the window itself, and flag 8 cuts
// the result to the virtual root. Without 1 and 2 the result is the size of the virtual root at 0,
// 0. Returns 1 with error information, leaving the outputs unset, for an unknown or unmapped
// window.
int winGeometry(Tcl_Interp* interp, const char* path, int* x, int* y, int* width, int* height, int flags) {
  Tk_Window main = Tk_MainWindow(interp);
  Tk_Window win = main != nullptr ? Tk_NameToWindow(interp, path, main) : nullptr;
  Tcl_ResetResult(interp);
  if (win == nullptr) {
    Tcl_AddErrorInfo(interp, "Invalid window path.\n");
    return 1;
  }
  if (!Tk_IsMapped(win)) {
    Tcl_AddErrorInfo(interp, "Window is not mapped.\n");
    return 1;
  }
  int vx = 0, vy = 0, vw = 0, vh = 0;
  Tk_GetVRootGeometry(main, &vx, &vy, &vw, &vh);
  *x = *y = 0;
  *width = vw;
  *height = vh;
  if (flags & 1) winFrame(interp, path, x, y, width, height);
  if (flags & 2) {
    // The window's position summed over it and its ancestors up to and including its toplevel.
    Tk_Window w = win;
    *width = Tk_Width(win);
    *height = Tk_Height(win);
    // Summed in 64 bits so that adding up the ancestors cannot overflow; the result is clamped
    // when it is stored.
    long long sx = *x, sy = *y;
    while (w != nullptr) {
      sx += Tk_X(w);
      sy += Tk_Y(w);
      if (Tk_IsTopLevel(w)) break;
      w = Tk_Parent(w);
    }
    if (flags & 1) {
      // With the frame, the toplevel's root position was counted already.
      int tx = 0, ty = 0;
      Tk_GetRootCoords(win, &tx, &ty);
      sx = tx;
      sy = ty;
    }
    *x = static_cast<int>(std::clamp<long long>(sx, INT32_MIN, INT32_MAX));
    *y = static_cast<int>(std::clamp<long long>(sy, INT32_MIN, INT32_MAX));
  }
  if (flags & 8) {
    // Moving an edge inwards shrinks the size by the same amount: x = -30 and width = 100 with vx
    // = 0 become x = 0 and width = 70.
    if (*x < vx) {
      *width -= vx - *x;
      *x = vx;
    }
    if (*y < vy) {
      *height -= vy - *y;
      *y = vy;
    }
    // Runs after the left and top edges were moved, so it sees the reduced size: x = 1900 and
    // width = 200 on a root 1920 wide leave a width of 20.
    if (static_cast<long long>(*x) + *width > static_cast<long long>(vx) + vw) *width = vx + vw - *x;
    if (static_cast<long long>(*y) + *height > static_cast<long long>(vy) + vh) *height = vy + vh - *y;
  }
  return 0;
}

}  // extern "C"
