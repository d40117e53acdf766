// setPixel, resident and rotate: writing one pixel of the shown image, moving the image in and
// out of memory, and quarter turns and flips of the view.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/command.h"
#include "core/failure.h"
#include "display/configure/configure.h"
#include "display/configure/view.h"
#include "display/query/coords.h"
#include "display/query/query.h"
#include "display/query/view_edit.h"
#include "vorn/core.h"

namespace vorn {
namespace {

// New (x flip, y flip, rotation) by current state x * 6 + y * 3 + r + 1.
constexpr signed char kRight[12][3] = {{0, 0, 0}, {0, 0, 1}, {1, 1, 0}, {0, 1, 0}, {0, 1, 1},  {1, 0, 0},
                                       {1, 0, 0}, {1, 0, 1}, {0, 1, 0}, {1, 1, 0}, {0, 0, -1}, {0, 0, 0}};
// Rows use the same index as kRight, and the two tables undo each other. From the plain view,
// index 1, a left turn gives {0, 0, -1}; that state has index 0, where kRight leads back to {0, 0,
// 0}. Four steps in one direction return to the starting state.
constexpr signed char kLeft[12][3] = {{1, 1, 0}, {0, 0, -1}, {0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 1, 0},
                                      {0, 1, 0}, {1, 0, -1}, {1, 0, 0}, {0, 0, 0}, {0, 0, 1}, {1, 1, 0}};

}  // namespace
}  // namespace vorn

using namespace vorn;

extern "C" {

int gimgSetPixel(GimgMaster* m, int argc, const char** argv) {
  if (argc < 4) {
    setResult(m->interp, std::string("Usage: ") + argv[0] + " setPixel x y v1 v2 ... vn");
    return TCL_OK;
  }
  RAMImage* image = m->image;
  if (image == nullptr) return TCL_OK;
  int c = 0, r = 0;
  // The arguments are view coordinates; the port maps below turn them into an image column and
  // row.
  gimgCoordinate(m, argv[2], argv[3], &c, &r);
  if (c < 0 || c >= m->columnPort.count || r < 0 || r >= m->rowPort.count || m->columnPort.map == nullptr ||
      m->rowPort.map == nullptr) {
    fail("pixel is out of image\n");
  }
  const int column = m->columnPort.map[c], row = m->rowPort.map[r];
  const int bands = std::max(image->imageHead.bands, 1);
  std::vector<float> values(static_cast<size_t>(bands), 0.0f);
  for (int b = 0; b < bands; ++b) {
    // Values start at argv[4], and a band without one repeats the band before it: "10 20" on four
    // bands writes 10, 20, 20, 20. With no value at all, every band gets 0.
    if (b + 4 < argc) {
      values[b] = static_cast<float>(std::atof(argv[b + 4]));
    } else if (b > 0) {
      values[b] = values[b - 1];
    }
  }
  if (image->imageHead.paletteSize > 0) {
    // The head's count, or the image's own when the view shows no palette.
    const int entries = m->head.paletteSize > 0 ? m->head.paletteSize : image->imageHead.paletteSize;
    // Palette samples are indices, so they are held to the table: with 256 entries, 300 becomes
    // 255.
    for (float& v : values) v = std::clamp(v, 0.0f, static_cast<float>(entries - 1));
  }
  if (putFloatBIPData(image, 0, bands, row, column, 1, values.data()) <= 0) fail("Error in write ramimg\n");
  // The stored values have changed, so histograms counted before the write no longer match the
  // image.
  if (image->hists != nullptr) {
    for (int b = 0; b < image->imageHead.bands; ++b) invalidateHist(&image->hists[b]);
  }
  if (m->update) gimgUpdateDisplay(m);
  return TCL_OK;
}

int gimgResident(GimgMaster* m, int argc, const char** argv) {
  if (m->image == nullptr) return TCL_OK;
  const int n = argc > 2 ? std::atoi(argv[2]) : 1;
  // The answer serves twice: as the text result and, when it is 0, as the command's error status.
  const int answer = setRAMImageMemResident(m->image, n);
  setResult(m->interp, std::to_string(answer));
  return answer == 0 ? TCL_ERROR : TCL_OK;
}

int gimgRotate(GimgMaster* m, int argc, const char** argv) {
  if (argc > 3) fail(std::string("Usage: ") + argv[0] + " " + argv[1] + " option");
  const char* word = argc == 3 ? argv[2] : "right";
  const int x = m->columnPort.flip ? 1 : 0, y = m->rowPort.flip ? 1 : 0;
  // Reducing the rotation to -1, 0 or 1 keeps the table index within 0 to 11.
  const int r = m->rotate > 0 ? 1 : m->rotate < 0 ? -1 : 0;
  // A flip changes one flag of the present state. During a quarter turn the image axes are swapped
  // on screen, so "xflip" toggles the y flag and "yflip" the x flag.
  int nx = x, ny = y, nr = r;
  if (stricmp(word, "right") == 0 || stricmp(word, "left") == 0) {
    const signed char* row = (stricmp(word, "right") == 0 ? kRight : kLeft)[x * 6 + y * 3 + r + 1];
    nx = row[0];
    ny = row[1];
    nr = row[2];
  } else if (stricmp(word, "xflip") == 0) {
    (r == 0 ? nx : ny) ^= 1;
  } else if (stricmp(word, "yflip") == 0) {
    (r == 0 ? ny : nx) ^= 1;
  } else {
    fail(std::string("Unknown option: ") + word);
  }
  // The state was read from the ports but is stored in the master's own fields, so it must be set
  // before gimgConfig runs.
  m->xflip = nx;
  m->yflip = ny;
  m->rotate = nr;
  return gimgConfig(m);
}

}  // extern "C"
