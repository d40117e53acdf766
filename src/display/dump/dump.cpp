// The dump subcommand: checks, the output's description and palette, the tables rebuilt for
// that palette for the length of the dump, and the file or photo written.
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "core/command.h"
#include "core/failure.h"
#include "core/preserve.h"
#include "display/configure/lookup.h"
#include "display/configure/palette.h"
#include "display/dump/capture.h"
#include "display/dump/dump.h"
#include "display/ports.h"
#include "vorn/comb.h"

namespace vorn {
namespace {

// Writes the view of a gimg to an image file or a Tk photo. gimgDump checks its words, describes
// the output, chooses a palette and opens the target. It then sets the master's palette layout to
// match and rebuilds the lookup tables, so that the pixel writers produce values for the output
// instead of the screen. Those tables are the master's own, so SavedTables rebuilds them for the
// old layout when the scope ends. A photo with an option word is only a step on the way: it is
// written to a file and deleted.
struct Layout {
  int greys = 0, reds = 0, greens = 0, blues = 0;
};

// The palette layout of an output of bits per index.
Layout outputLayout(const GimgMaster* m, int bits, bool jpeg) {
  const bool colour = (m->comb[0] == 3 && m->greys == 0) || m->layerBand != 0;
  switch (bits) {
    case 1:
      return {2, 0, 0, 0};
    case 4:
      // The levels multiply to the palette size: 4 * 2 * 2 = 16 here, and 8 * 8 * 4 = 256 for
      // eight bits.
      return colour ? Layout{0, 4, 2, 2} : Layout{16, 0, 0, 0};
    case 8:
      // An 8-bit JPEG is written as grey, whatever the view shows.
      if (jpeg) return {256, 0, 0, 0};
      return colour ? Layout{0, 8, 8, 4} : Layout{256, 0, 0, 0};
    default:
      return {};
  }
}

void checkBits(int type, bool photo, int bits) {
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24) fail("Illegal bits.\n");
  // Decided before the switch, because a photo arrives with type IMG_MBSQ, which the switch would
  // refuse.
  if (photo) {
    if (bits != 8 && bits != 24) fail("Illegal bits for TKPHOTO.\n");
    return;
  }
  switch (type) {
    case IMG_DIB:
      return;
    case IMG_XBMP:
      if (bits != 1) fail("Illegal bits for XBMP file.\n");
      return;
    case IMG_TIFF:
      if (bits != 8 && bits != 24) fail("Illegal bits for TIFF file.\n");
      return;
    case IMG_JPEG:
      if (bits != 8 && bits != 24) fail("Illegal bits for JPEG file.\n");
      return;
    default:
      fail("The image ID is not supported.\n");
  }
}

ImageHead outputHead(const GimgMaster* m, const char* path, int type, int bits) {
  // Starts as a copy of the shown image's head, so whatever must not carry over is reset below.
  ImageHead out = m->head;
  copyPath(out.path, path);
  out.imageType = type;
  out.rows = m->rowPort.count;
  out.columns = m->columnPort.count;
  // The ports count along the unrotated image: 300 columns and 200 rows come out as 200 columns
  // and 300 rows.
  if (m->rotate != 0) std::swap(out.rows, out.columns);
  out.top = out.left = 0;
  // 24 bits are stored as three bands of eight.
  out.bits = bits == 24 ? 8 : bits;
  out.bands = bits == 24 ? 3 : 1;
  out.pixelType = bits == 1 ? PIXEL_1BIT : bits == 4 ? PIXEL_4BITS : PIXEL_BYTE;
  out.x0 = out.y0 = 0.0;
  out.dx = out.dy = 1.0;
  out.dataOffset = 0;
  out.recordBytes = 0;
  // The copied head would otherwise carry the shown image's file descriptor into the output.
  out.dataFd = -1;
  out.background = -1;
  out.volumes = 0;
  out.paletteSize = 0;
  return out;
}

// The palette layout, colour count and tables of the master, put back when the dump ends.
class SavedTables {
 public:
  // Only the numbers are kept. The tables themselves are built again from them at the end.
  explicit SavedTables(GimgMaster* m)
      : m_(m),
        greys_(m->greys),
        reds_(m->reds),
        greens_(m->greens),
        blues_(m->blues),
        colours_(m->colorCount),
        flags_(m->paletteFlags) {}
  ~SavedTables() {
    m_->greys = greys_, m_->reds = reds_, m_->greens = greens_, m_->blues = blues_;
    m_->colorCount = colours_;
    m_->paletteFlags = flags_;
    // Must follow the assignments, so that the tables are rebuilt for the restored layout.
    GimgCreateLookup(m_, m_->funcInUse, static_cast<float>(m_->stdFactor));
  }
  SavedTables(const SavedTables&) = delete;
  SavedTables& operator=(const SavedTables&) = delete;

 private:
  GimgMaster* m_;
  int greys_, reds_, greens_, blues_, colours_, flags_;
};

bool sameFile(const char* path, const RAMImage* shown) {
  struct stat a, b;
  // A path that does not exist yet cannot be the shown file.
  if (::stat(path, &a) != 0) return false;
  // An open descriptor is preferred, since it still identifies the file after its path was renamed
  // or replaced.
  const bool known = shown->fd >= 0 ? ::fstat(shown->fd, &b) == 0 : ::stat(shown->imageHead.path, &b) == 0;
  // Device and inode are compared, not names, so another spelling or a link to the same file is
  // recognised.
  return known && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// An image of that name other than a photo, or this image itself, would be replaced by the photo.
bool photoNameTaken(GimgMaster* m, const char* name) {
  if (name[0] == 0) return false;
  if (m->tkMaster != nullptr && std::string_view(Tk_NameOfImage(m->tkMaster)) == name) return true;
  const char* type = nullptr;
  const char* words[3] = {"image", "type", name};
  // The command fails for an unknown name; type then stays null and the name counts as free.
  if (combEvalVar(nullptr, m->interp, 3, words) == TCL_OK) type = Tcl_GetStringResult(m->interp);
  // Worked out before the reset, because type points into the interpreter's result.
  const bool taken = type != nullptr && std::string_view(type) != "photo";
  Tcl_ResetResult(m->interp);
  return taken;
}

// Takes over a list that has no references yet: the pair of calls keeps it alive during the
// evaluation and frees it afterwards.
void evalWords(Tcl_Interp* interp, Tcl_Obj* words, int* code) {
  Tcl_IncrRefCount(words);
  *code = Tcl_EvalObjEx(interp, words, TCL_EVAL_GLOBAL);
  Tcl_DecrRefCount(words);
}

void deletePhoto(Tcl_Interp* interp, const char* name) {
  Tcl_Obj* remove = Tcl_NewListObj(0, nullptr);
  // Built as a list, so a name with spaces stays one word.
  for (const char* w : {"image", "delete", name})
    Tcl_ListObjAppendElement(nullptr, remove, Tcl_NewStringObj(w, -1));
  // A failed deletion is ignored, but it overwrites the interpreter's result, so callers save any
  // message first.
  int ignored = 0;
  evalWords(interp, remove, &ignored);
}

// The new file of a dump; a JPEG takes its quality from the option word (90 when out of 0..100).
RAMImage* openFileOutput(GimgMaster* m, ImageHead& out, const char* option) {
  // Creating the output over the shown file would destroy the data the view is drawn from.
  if (sameFile(out.path, m->image)) fail("Error in image creation.\n");
  int err = 0;
  RAMImage* image = openRAMImageNew(&out, nullptr, 1, &err);
  if (image == nullptr)
    fail(err == RAMERR_CREATE || err == RAMERR_EXISTS ? "Error in image creation.\n"
                                                      : "Error in image open.\n");
  if (image->imageHead.imageType == IMG_JPEG) {
    const int q = option != nullptr ? std::atoi(option) : 90;
    // For a JPEG output recordBytes carries the quality: 75 is kept and 150 becomes 90.
    image->imageHead.recordBytes = q < 0 || q > 100 ? 90 : q;
  }
  return image;
}

// Writes the photo to the file through its format, with the option word split into words (the
// file name stays one word), then deletes the photo; the result is the write's message.
int writePhotoAndDelete(Tcl_Interp* interp, const char* photoName, const char* file, const char* options) {
  int code = TCL_OK;
  Tcl_Obj* words = Tcl_NewListObj(0, nullptr);
  for (const char* w : {photoName, "write", file})
    Tcl_ListObjAppendElement(nullptr, words, Tcl_NewStringObj(w, -1));
  Tcl_Obj* option = Tcl_NewStringObj(options, -1);
  // The items found below belong to this object, so it must live until they have been appended and
  // used.
  Tcl_IncrRefCount(option);
  int n = 0;
  Tcl_Obj** items = nullptr;
  if (Tcl_ListObjGetElements(interp, option, &n, &items) == TCL_OK) {
    for (int i = 0; i < n; ++i) Tcl_ListObjAppendElement(nullptr, words, items[i]);
    evalWords(interp, words, &code);
  } else {
    // The list was not evaluated and holds no reference, so it is freed here.
    Tcl_DecrRefCount(words);
    code = TCL_ERROR;
  }
  Tcl_DecrRefCount(option);
  // Copied now, because deleting the photo replaces the result.
  const std::string message = code == TCL_OK ? "" : Tcl_GetStringResult(interp);
  deletePhoto(interp, photoName);
  setResult(interp, message);
  return code;
}

}  // namespace
}  // namespace vorn

using namespace vorn;

extern "C" int gimgDump(GimgMaster* m, int argc, const char** argv) {
  if (argc < 6 || argc > 7)
    fail(std::string("Usage: ") + argv[0] + " dump fileName imgID bits owFlag [option]\n");
  if (m->image == nullptr) fail("No image is defined.\n");
  const std::string path = argv[2];
  const bool photo = std::string_view(argv[3]) == "TKPHOTO";
  const int bits = std::atoi(argv[4]), overwrite = std::atoi(argv[5]);
  struct stat st;
  // A photo is not a file, so the overwrite word is not consulted for it.
  if (!photo && overwrite == 0 && ::stat(path.c_str(), &st) == 0) fail("The file already exists.\n");
  const int type = photo ? IMG_MBSQ : parseImgID(argv[3]);
  checkBits(type, photo, bits);
  if (m->columnPort.map == nullptr || m->rowPort.map == nullptr || m->columnPort.count < 1 ||
      m->rowPort.count < 1)
    fail("Error in image creation.\n");
  ImageHead out = outputHead(m, path.c_str(), type, bits);
  // The image and view sizes are noted before any script can run, and are compared again once the
  // photo exists.
  const RAMImage* shown = m->image;
  const int viewColumns = m->columnPort.count, viewRows = m->rowPort.count;
  const bool jpeg = type == IMG_JPEG;
  const Layout layout = outputLayout(m, bits, jpeg);
  // When the head's palette can be kept, it is copied whole and the master's layout is left alone.
  // Otherwise a palette is made from the layout.
  const bool asIs = bits < 24 && !jpeg && keepsHeadPalette(m, bits);
  if (asIs) {
    out.paletteSize = m->head.paletteSize;
    std::memcpy(out.palette, m->head.palette, sizeof out.palette);
  } else if (bits < 24 && !jpeg) {
    out.paletteSize = createClrIndices(out.palette, layout.greys, layout.reds, layout.greens, layout.blues);
  }
  const DumpKind kind = bits == 24 ? DumpKind::rgb : jpeg ? DumpKind::grey : DumpKind::indices;
  if (kind == DumpKind::grey) out.bands = 1;

  RAMImage* image = nullptr;
  char photoName[VORN_PATH_MAX] = {0};
  if (!photo) {
    image = openFileOutput(m, out, argc == 7 ? argv[6] : nullptr);
  } else {
    // With six words argv[2] is the photo's name; with seven it is the file to write, and the
    // photo has no name asked for.
    if (argc == 6) copyPath(photoName, path.c_str());
    if (photoNameTaken(m, photoName)) fail("Error in rimg creation.\n");
    image = rimgCreateTkPhoto(m->interp, photoName, &out);
    if (image == nullptr) fail("Error in rimg creation.\n");
    // The name check runs a script, which may have changed the view the output was sized for.
    const bool gone = m->deleted || m->image == nullptr;
    // Pixels of a changed view would not fit the output's rows and columns, so the new photo is
    // removed again.
    if (gone || m->image != shown || m->columnPort.count != viewColumns || m->rowPort.count != viewRows) {
      closeRAMImage(image, nullptr);
      deletePhoto(m->interp, photoName);
      fail(gone ? "No image is defined.\n" : "Error in rimg creation.\n");
    }
  }
  // Declared before SavedTables and so released after it, which keeps the master there for the
  // rebuild in that destructor.
  const Preserved hold(m);
  int code = TCL_OK;
  {
    SavedTables saved(m);
    if (kind == DumpKind::indices && !asIs) {
      // The tables must yield indices into the output's palette, so the master takes on the same
      // layout for now.
      m->greys = layout.greys, m->reds = layout.reds, m->greens = layout.greens, m->blues = layout.blues;
      m->colorCount = out.paletteSize;
      // Only bit 0 changes: it is set when the layout has greys and cleared otherwise.
      m->paletteFlags = (m->paletteFlags & ~1) | (layout.greys > 0 ? 1 : 0);
    } else if (kind != DumpKind::indices) {
      m->colorCount = 0;
    }
    // Has to come after the layout is set and before the pixels are written, since the dump reads
    // its values through these tables.
    GimgCreateLookup(m, m->funcInUse, static_cast<float>(m->stdFactor));
    if (kind == DumpKind::indices) {
      dumpIndicesAs(m, image, asIs);
    } else {
      dumpRGB(m, image);
    }
    if (photo && rimgPutTkPhoto(m->interp, image, photoName) != 0) code = TCL_ERROR;
  }
  // The name is returned only when the photo itself is the product; with an option word it is
  // deleted next.
  const std::string result = photo && argc == 6 ? photoName : "";
  if (photo && code == TCL_OK && argc == 7)
    code = writePhotoAndDelete(m->interp, photoName, argv[2], argv[6]);
  // Read before closing. Other clients keep the image open, so it can still be used afterwards to
  // tell them of the new contents.
  const bool shared = image->clients != nullptr;
  closeRAMImage(image, nullptr);
  if (shared) updateClient(image, nullptr, 2);
  if (code != TCL_OK) {
    // Appended, so that the message of the failed step stays in front.
    appendResult(m->interp, "Error in writing TKPHOTO.\n");
    return code;
  }
  if (!photo) {
    // A dump to a file answers with an empty result.
    Tcl_ResetResult(m->interp);
  } else if (argc == 6) {
    setResult(m->interp, result);
  }
  return TCL_OK;
}
