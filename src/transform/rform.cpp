// rimage rform: re-describes an image (its type within compatible pairs, map origin, pixel size,
// window in the scene) and rewrites its file header in place.
#include <algorithm>
#include <utility>

#include "apps/application.h"
#include "apps/hold.h"
#include "transform/entries.h"
#include "vorn/formats.h"

namespace vorn {

namespace {

constexpr const char* kUsage =
    "Usage: %s -in IN -imgid IMGID -u UPDATE -x0 X0 -y0 Y0 -dx DX -dy DY -left LEFT -top TOP\n"
    "where IN     image: a file name or a tag\n"
    "      IMGID  new image type: BSQ and BIL, or E73, E74 and E74BSQ, exchange (def: unchanged)\n"
    "      UPDATE flag of notifying the image's displays: 0 or 1 (def: 1)\n"
    "      X0     map x of the upper left corner (def: unchanged)\n"
    "      Y0     map y of the upper left corner (def: unchanged)\n"
    "      DX     pixel width (def: unchanged; not above 0 gives 1)\n"
    "      DY     pixel height (def: unchanged; not above 0 gives 1)\n"
    "      LEFT   first pixel of the window in the scene (def: unchanged; below 0 gives 0)\n"
    "      TOP    first line of the window in the scene (def: unchanged; below 0 gives 0)\n";

constexpr int kOwnHeaderBytes = 860;
constexpr int kErdasHeaderBytes = 128;

bool isErdas(int type) {
  return type == IMG_E73 || type == IMG_E74 || type == IMG_E74BSQ;
}

// The new type, and whether rows and bands trade places; throws for a change the file cannot take.
std::pair<int, bool> newType(int current, const char* name) {
  constexpr const char* kIncompatible = "Error: possible incompatible redefine.\n";
  if (current == IMG_XBMP || current == IMG_PPM) appFail(kIncompatible);
  if (name == nullptr) return {current, false};
  const int type = parseImgID(name);
  if (type < 0) appFail("Invalid imgid!\n");
  if (type == current) return {type, false};
  const bool ownPair = (current == IMG_BSQ && type == IMG_BIL) || (current == IMG_BIL && type == IMG_BSQ);
  const bool erdasPair = isErdas(current) && isErdas(type);
  if (!ownPair && !erdasPair) appFail(kIncompatible);
  return {type, (current == IMG_E74BSQ) != (type == IMG_E74BSQ) || ownPair};
}

// Only the package's own and the Erdas headers are rewritten, and only where the file has room
// for them before its pixels: other formats keep their own header layouts.
void checkHeaderRoom(const ImageHead& head) {
  const bool own = head.imageType == IMG_BSQ || head.imageType == IMG_BIL || head.imageType == IMG_BIP;
  const bool room = own ? head.dataOffset >= kOwnHeaderBytes
                        : isErdas(head.imageType) && head.dataOffset >= kErdasHeaderBytes;
  if (!room) appFail("Updating this image head is not supported.\n");
}

ImageHold openByNameOrTag(const char* in) {
  int err = 0;
  RAMImage* image = openRAMImage(nullptr, in, nullptr, nullptr, &err);
  if (image == nullptr) image = openRAMImage(in, nullptr, nullptr, nullptr, &err);
  if (image == nullptr) appFail(format("Error in open %s.\n", in), err);
  return ImageHold(image);
}

}  // namespace

}  // namespace vorn

using namespace vorn;

extern "C" VORN_EXPORT int rfmRimgAp(const char* prog, int argc, const char** argv) {
  return runApplication(
      prog, argc, argv, kUsage, {"-in", "-imgid", "-u", "-x0", "-y0", "-dx", "-dy", "-left", "-top"},
      [](Options& options) {
        const char* in = options.get("-in");
        if (in == nullptr) appFail("Missing input image!\n");
        const int update = options.integer("-u", 1);
        ImageHold image = openByNameOrTag(in);
        const ImageHead old = image.head();
        ImageHead head = old;
        head.x0 = options.real("-x0", old.x0);
        head.y0 = options.real("-y0", old.y0);
        head.dx = options.real("-dx", old.dx);
        head.dy = options.real("-dy", old.dy);
        if (head.dx <= 0) head.dx = 1;
        if (head.dy <= 0) head.dy = 1;
        head.left = std::max(options.integer("-left", old.left), 0);
        head.top = std::max(options.integer("-top", old.top), 0);
        const auto [type, exchange] = newType(old.imageType, options.get("-imgid"));
        head.imageType = type;
        if (exchange) std::swap(head.rows, head.bands);
        checkHeaderRoom(old);

        RAMImage* img = image.get();
        // Lines cached under the old layout go back to the file first.
        flushRAMImage(img);
        checkWrites(img);
        const int written = initImageHead(img->fd, 0, &head);
        if (written < 0) {
          initImageHead(img->fd, 0, &img->imageHead);  // put back what a partial write changed
          appFail(written == -1 ? "Error in updating image head.\n"
                                : "Updating this image head is not supported.\n");
        }
        // The image is described anew from its file: line layout, cache and statistics follow.
        int err = 0;
        if (updateRAMImage(head.path, &head, img, &err) == nullptr) {
          initImageHead(img->fd, 0, &img->imageHead);
          appFail("Error in updating image head.\n", err);
        }
        if (update != 0) updateClient(img, nullptr, 1);
      });
}
