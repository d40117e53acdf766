/*
 * Runs the mask subcommand: gimgMask picks a handler by its third word, and the handlers change
 * the frame, clip, data or class state held in the GimgMaster. Polygons and value tables are the
 * lasting state, and the bit masks are painted from them. Handlers that alter a mask end in
 * finishMask, which combines the source masks, makes the pixmaps and redraws, in that order.
 * Queries and the plain option words return early, so a new xor, or, static or dynamic setting
 * shows only at the next repaint. Switching masking off keeps the masks and only negates
 * maskState, which lets it come back without a rebuild.
 */
#include "display/masks/maskcmd.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/command.h"
#include "display/masks/masks.h"
#include "display/registry.h"
#include "display/render/render.h"

namespace vorn {
namespace {

bool hasBits(const BitMask& mask) {
  return mask.data != nullptr;
}

// Walks to the null link at the end and hangs the new rings there, which also works for an empty
// chain. The chain owns them from then on, and gimgMaskClear deletes them.
void appendChain(Polyg** chain, Polyg* rings) {
  while (*chain != nullptr) chain = &(*chain)->next;
  *chain = rings;
}

// The last step of every change: masks rebuilt for the image they apply to, then a redraw.
int finishMask(GimgMaster* m) {
  GimgMaster* source = m;
  // A view without an image of its own borrows the result mask, and the rotation, of the view
  // named in copySource. With no image on either side there is nothing to mask, and the command
  // still succeeds.
  if (m->image == nullptr) source = m->copySource[0] ? gimgGetByName(m->interp, m->copySource) : nullptr;
  if (source == nullptr || source->image == nullptr) return TCL_OK;
  // A borrowed result mask belongs to the other view and is used as it stands; only a view's own
  // one is recombined here.
  if (source == m) makeMaskBitmap(m);
  makeMaskPixmap(m, &source->resultMask, &m->frameMask, &m->framePort, &m->maskPort, &m->columnPort,
                 &m->rowPort, source->rotate);
  gimgRedrawDisplay(m);
  return TCL_OK;
}

// The frame mask has the size of the view, not of the image. Dynamic polygons are in image
// coordinates and go through the ports and rotation on the way; static ones are painted directly
// as view coordinates.
void paintFrame(GimgMaster* m) {
  if (m->framePolygons == nullptr) return;
  maskOpen(&m->frameMask, m->viewPort.width, m->viewPort.height, 0);
  if (m->frameDynamic) {
    makeViewMask(m, &m->frameMask, m->frameXor, m->framePolygons);
  } else {
    polygMask(m->framePolygons, &m->frameMask, m->frameXor);
  }
}

// Keeps two forms of the same polygons: an X region, replaced whenever this runs, and a bit mask
// at full image size. The mask needs the image's dimensions, so without an image only the region
// is made.
void paintClip(GimgMaster* m) {
  if (m->clipRegion != nullptr) XDestroyRegion(m->clipRegion);
  m->clipRegion = m->clipPolygons != nullptr ? gimgPolygonRegion(m, m->clipPolygons, 0) : nullptr;
  if (m->image != nullptr && m->clipPolygons != nullptr) {
    maskOpen(&m->clipMask, m->image->imageHead.columns, m->image->imageHead.rows, 0);
    polygMask(m->clipPolygons, &m->clipMask, m->clipXor);
  }
}

int usage(GimgMaster* m, const char** argv, const char* tail) {
  setResult(m->interp, std::string("Usage: ") + argv[0] + " " + argv[1] + tail);
  return TCL_ERROR;
}

int clearOrDelete(GimgMaster* m, int argc, const char** argv, int drop) {
  int kind = kMaskAll;
  if (argc > 4) return usage(m, argv, drop ? " [frame|clip|data|all]\n" : " [frame|class|clip|data|all]\n");
  if (argc == 4) {
    kind = parseMaskID(m->interp, argv[3]);
    if (kind == 0) return TCL_ERROR;
  }
  gimgMaskClear(m, kind, drop);
  return finishMask(m);
}

// With no further argument it reports the state, such as "1 static xor". A single word sets an
// option or, as "current", repaints the stored polygons; longer input is a shape description.
int frameCommand(GimgMaster* m, int argc, const char** argv) {
  if (argc == 3) {
    setResult(m->interp, std::string(m->framePolygons != nullptr ? "1" : "0") +
                             (m->frameDynamic ? " dynamic" : " static") + (m->frameXor ? " xor" : " or"));
    return TCL_OK;
  }
  if (argc == 4) {
    const std::string word = argv[3];
    if (word == "dynamic" || word == "static") {
      m->frameDynamic = word == "dynamic";
      return TCL_OK;
    }
    if (word == "xor" || word == "or") {
      m->frameXor = word == "xor";
      return TCL_OK;
    }
    if (word != "current") {
      setResult(m->interp, "Unknown frame option.\n");
      return TCL_ERROR;
    }
  } else {
    Polyg* rings = parsePolygFromObj(m->interp, argc - 3, argv + 3);
    // Parsing comes before any change, so a bad shape leaves the stored chain as it was.
    if (rings == nullptr) return TCL_ERROR;
    appendChain(&m->framePolygons, rings);
  }
  paintFrame(m);
  return finishMask(m);
}

// Follows the same pattern as frameCommand, but for polygons in image coordinates and without a
// dynamic mode.
int clipCommand(GimgMaster* m, int argc, const char** argv) {
  if (argc == 3) {
    setResult(m->interp, std::string(m->clipPolygons != nullptr ? "1" : "0") + (m->clipXor ? " xor" : " or"));
    return TCL_OK;
  }
  if (argc == 4) {
    const std::string word = argv[3];
    if (word == "xor" || word == "or") {
      m->clipXor = word == "xor";
      return TCL_OK;
    }
    if (word != "current") {
      setResult(m->interp, "Unknown clip option.\n");
      return TCL_ERROR;
    }
    if (m->clipPolygons == nullptr) return TCL_OK;
  } else {
    Polyg* rings = parsePolygFromObj(m->interp, argc - 3, argv + 3);
    if (rings == nullptr) return TCL_ERROR;
    appendChain(&m->clipPolygons, rings);
  }
  paintClip(m);
  return finishMask(m);
}

// Lists the selected values as runs: with 0 to 3 and 7 set the result is "0-3 7 ", including the
// trailing blank.
std::string selectedRuns(const unsigned char* table) {
  std::string out;
  for (int v = 0; v < 256;) {
    if (!table[v]) {
      ++v;
      continue;
    }
    int last = v;
    while (last + 1 < 256 && table[last + 1]) ++last;
    char piece[32];
    if (last > v) {
      std::snprintf(piece, sizeof piece, "%d-%d ", v, last);
    } else {
      std::snprintf(piece, sizeof piece, "%d ", v);
    }
    out += piece;
    v = last + 1;
  }
  return out;
}

int dataCommand(GimgMaster* m, int argc, const char** argv) {
  if (argc == 4 && std::strcmp(argv[3], "values") == 0) {
    setResult(m->interp, selectedRuns(m->dataTable));
    return TCL_OK;
  }
  // Each argument is its own directive and they apply in order, so a later one overrides an
  // earlier one. "on 0-10,20" becomes the list "on 0-10 20" and selects twelve values.
  for (int a = 3; a < argc; ++a) {
    std::string text = argv[a];
    for (char& ch : text) {
      if (ch == ',') ch = ' ';
    }
    int count = 0;
    const char** pieces = nullptr;
    if (Tcl_SplitList(nullptr, text.c_str(), &count, &pieces) != TCL_OK || count == 0 ||
        (std::strcmp(pieces[0], "on") != 0 && std::strcmp(pieces[0], "off") != 0)) {
      if (pieces != nullptr) ckfree(pieces);
      setResult(m->interp, "invalid mask directive.\n");
      return TCL_ERROR;
    }
    const unsigned char value = std::strcmp(pieces[0], "on") == 0 ? 1 : 0;
    for (int i = 1; i < count; ++i) {
      int low, high;
      char rest;
      // The extra %c detects text after a complete range: "5-9x" gives n = 3 and is refused, "5-9"
      // gives 2, and "7" gives 1 and becomes the range 7 to 7.
      const int n = std::sscanf(pieces[i], "%d-%d%c", &low, &high, &rest);
      if (n == 1) high = low;
      if (n < 1 || n > 2 || low < 0 || high < low || high > 255) {
        ckfree(pieces);
        setResult(m->interp, "Syntax error.\n");
        return TCL_ERROR;
      }
      for (int v = low; v <= high; ++v) m->dataTable[v] = value;
    }
    // Tcl_SplitList returns one allocated block, so a single ckfree releases the array and its
    // strings on each way out.
    ckfree(pieces);
  }
  makeDataMask(m, m->dataTable);
  return finishMask(m);
}

int classCommand(GimgMaster* m, int argc, const char** argv) {
  if (argc < 4 || argc > 5) {
    setResult(m->interp, std::string(argv[0]) + " " + argv[1] + " " + argv[2] + " classDef|? [xor|or|set]");
    return TCL_ERROR;
  }
  if (std::strcmp(argv[3], "?") == 0) {
    for (int v = 0; v < 256; ++v) {
      if (m->classTable[v]) appendResultElement(m->interp, std::to_string(v));
    }
    return TCL_OK;
  }
  // Without a mode word the definition replaces the class table; "or" adds to it and "xor"
  // toggles.
  int mode = 0;
  if (argc == 5) {
    if (strcasecmp(argv[4], "set") == 0) {
      mode = 0;
    } else if (strcasecmp(argv[4], "or") == 0) {
      mode = 1;
    } else if (strcasecmp(argv[4], "xor") == 0) {
      mode = 2;
    } else {
      setResult(m->interp, "Invalid mask class specification.\n");
      return TCL_ERROR;
    }
  }
  const int changed = gimgParseMaskDef(m->classTable, mode, argv[3]);
  if (changed < 0) {
    setResult(m->interp, "Error in parsing mask class.");
    return TCL_ERROR;
  }
  // The class mask is repainted only when some table entry really changed. A nonzero return means
  // that no result mask came out of it.
  if (changed > 0 && gimgConfigBmpMask(m) != 0) {
    Tcl_ResetResult(m->interp);
    return TCL_ERROR;
  }
  return finishMask(m);
}

int onCommand(GimgMaster* m, int argc, const char** argv) {
  // A negative maskState is a masking mode switched off: -3 means mode 3 is to return. Without an
  // argument that mode is taken up again, otherwise maskOn supplies it.
  int kind = m->maskState < 0 ? -m->maskState : m->maskOn;
  // Text that is not a number yields 0 from atoi and fails the range check below.
  if (argc > 3) kind = std::atoi(argv[3]);
  if (kind < 1 || kind > 4) {
    setResult(m->interp, "Invalid mask operation flag.\n");
    return TCL_ERROR;
  }
  // Stored only once it is known to be valid.
  m->maskOn = kind;
  // Resuming the same mode needs no recombination, since switching off left the masks alone.
  // Another mode combines them differently and goes through finishMask.
  if (m->maskState < 0 && -m->maskState == kind) {
    m->maskState = kind;
    gimgRedrawDisplay(m);
    return TCL_OK;
  }
  m->maskState = kind;
  return finishMask(m);
}

}  // namespace
}  // namespace vorn

using namespace vorn;

extern "C" {

int parseMaskID(Tcl_Interp* interp, const char* word) {
  const std::string w = word;
  if (w == "frame") return kMaskFrame;
  if (w == "clip") return kMaskClip;
  if (w == "data") return kMaskData;
  if (w == "all") return kMaskAll;
  setResult(interp, "unknown mask\n");
  return 0;
}

// Closes the masks of the given kind; with drop it also forgets what they were painted from.
// Without drop the polygons stay, so "frame current" or "clip current" can paint them again.
void gimgMaskClear(GimgMaster* m, int kind, int drop) {
  if (kind == kMaskFrame || kind == kMaskAll) {
    m->framePort.valid = 0;
    maskClose(&m->frameMask);
    if (drop) {
      polygDelete(m->framePolygons);
      m->framePolygons = nullptr;
    }
  }
  if (kind == kMaskClip || kind == kMaskAll) {
    m->maskPort.valid = 0;
    maskClose(&m->clipMask);
    if (drop) {
      polygDelete(m->clipPolygons);
      m->clipPolygons = nullptr;
    }
    if (m->clipRegion != nullptr) XDestroyRegion(m->clipRegion);
    m->clipRegion = nullptr;
  }
  if (kind == kMaskData || kind == kMaskAll) {
    maskClose(&m->dataMask);
    // The default data table selects all 256 values, so it is filled with ones, not zeros.
    if (drop) std::memset(m->dataTable, 1, sizeof m->dataTable);
  }
  // The result mask is released only when none of its three sources has bits left. While one
  // remains, the recombination is left to finishMask.
  if (!hasBits(m->dataMask) && !hasBits(m->clipMask) && !hasBits(m->classMask)) releaseResultMask(m);
  if (!hasBits(m->frameMask) && !hasBits(m->resultMask)) m->maskPort.valid = 0;
}

int gimgMask(GimgMaster* m, int argc, const char** argv) {
  if (argc == 2) {
    setResult(m->interp, std::string("Usage: ") + argv[0] + " " + argv[1] + " ?options?\n");
    return TCL_OK;
  }
  const std::string word = argv[2];
  if (word == "clear") return clearOrDelete(m, argc, argv, 0);
  if (word == "delete") return clearOrDelete(m, argc, argv, 1);
  if (word == "frame") return frameCommand(m, argc, argv);
  if (word == "clip") return clipCommand(m, argc, argv);
  if (word == "data") return dataCommand(m, argc, argv);
  if (word == "class") return classCommand(m, argc, argv);
  if (word == "on") return onCommand(m, argc, argv);
  if (word == "off") {
    // The test for a positive state makes a second "off" harmless: it must not flip -3 back to 3.
    if (m->maskState > 0) m->maskState = -m->maskState;
    m->maskOn = 0;
    gimgRedrawDisplay(m);
    return TCL_OK;
  }
  setResult(m->interp, "Unknown mask option.\n");
  return TCL_ERROR;
}

// Returns how many of the 256 entries changed, or -1 on a syntax error, an empty definition or a
// value outside 0 to 255. All edits go to a work copy, so the table is untouched on failure.
int gimgParseMaskDef(unsigned char* table, int mode, const char* text) {
  unsigned char work[256];
  if (mode == 0) {
    std::memset(work, 0, sizeof work);
  } else {
    std::memcpy(work, table, sizeof work);
  }
  if (text == nullptr) return -1;
  std::string copy(text);
  for (char& ch : copy) {
    if (ch == ',') ch = ' ';
  }
  int pieces = 0;
  size_t pos = 0;
  while (pos < copy.size()) {
    while (pos < copy.size() && std::isspace(static_cast<unsigned char>(copy[pos]))) ++pos;
    if (pos >= copy.size()) break;
    size_t stop = pos;
    while (stop < copy.size() && !std::isspace(static_cast<unsigned char>(copy[stop]))) ++stop;
    const std::string piece = copy.substr(pos, stop - pos);
    pos = stop;
    int low, high;
    const int n = std::sscanf(piece.c_str(), "%d-%d", &low, &high);
    if (n < 1) return -1;
    if (n == 1) high = low;
    if (low < 0 || high < low || high > 255) return -1;
    // Modes 0 and 1 set the value, mode 2 flips it. With 3, 4 and 5 selected, "5-6" in mode 2
    // leaves 3, 4 and 6 and returns 2. A value named twice in mode 2 is flipped twice and so ends
    // unchanged.
    for (int v = low; v <= high; ++v) work[v] = (mode == 0 || mode == 1) ? 1 : (work[v] ? 0 : 1);
    ++pieces;
  }
  if (pieces == 0) return -1;
  int changed = 0;
  // Entries are compared as set or unset, so a different nonzero value does not count as a change.
  for (int i = 0; i < 256; ++i) changed += (work[i] != 0) != (table[i] != 0) ? 1 : 0;
  std::memcpy(table, work, sizeof work);
  return changed;
}

}  // extern "C"
