// The records of the gimg image type: a GimgMaster per image, a GimgInstance per widget that
// shows it. Plain standard-layout records, zeroed at creation, so that Tk's option machinery can
// write straight into them.
//
// Beside the option values, the shown image and its clients, a master holds what the view derives
// from them: ports, the strip image, colour cells, lookup and packing tables, masks and the mask
// state. deriveView (configure/configure.h) is the one function that fills it, from the options,
// the image's description and the visual; releaseViewResources (configure/resources.h) is the one
// owner that gives its X and Tk resources back.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <tcl.h>
#include <tk.h>

#include "display/ports.h"
#include "vorn/display.h"
#include "vorn/image.h"
#include "vorn/region.h"

extern "C" {

struct GimgMaster;
struct StripMemory;

typedef struct GimgInstance {
  struct GimgMaster* master;
  Tk_Window window;
  struct GimgInstance* next;
} GimgInstance;

typedef struct GimgMaster {
  Tk_ImageMaster tkMaster;  // none once deletion began
  Tcl_Interp* interp;
  Tcl_Command imageCmd;  // none once the command is deleted
  Tk_Window mainWindow;
  char* imageName;  // Tcl allocator: the name the image was created with
  char copySource[128];
  char photoFile[256];   // the -file value whose image a Tk photo read; empty otherwise
  RAMImage* image;       // shown image, held through imageClient
  RAMImage* maskSource;  // -maskfile image, held through maskSourceClient
  RAMImage* maskImage;   // exported result mask, held through maskImageClient
  Display* display;
  Colormap colormap;
  int depth;
  int test;
  RAMImageClient imageClient;
  RAMImageClient maskImageClient;
  RAMImageClient maskSourceClient;
  GimgInstance* instances;
  GC windowGC;
  XColor* foregroundColor;
  XColor* backgroundColor;
  ImageHead head;  // the shown image's description, or the raw layout of the options
  ViewPort maskPort;
  ViewPort viewPort;
  ViewPort framePort;
  DisplayPort columnPort;
  DisplayPort rowPort;
  GC drawGC;
  int channelCount;     // channels the builders combine, 0 to 3
  int channelBands[3];  // 0-based band per channel, -1 none
  int layerBand;
  int outLow, outHigh;  // output range, 0 to 255
  int paletteFlags;     // kPaletteGreyRamp and the kPalette...Levels bits of the layout in use
  double workLow[3], workHigh[3];
  double filterValue;
  int colorCount;  // allocated colour cells
  unsigned char packTables[3][256];
  unsigned char lookupTables[3][256];
  signed char ditherErrors[3][256];
  unsigned char ditherIndices[3][256];
  unsigned char userTables[3][256];
  // With several bands on a grey ramp without dither the channel entries are the shares of the
  // mean grey (0..255) and this table turns their sum into a ramp cell; unused otherwise.
  unsigned char greyCells[256];
  int greyCellsInUse;
  unsigned long* pixels;  // allocated colour cells (Tcl allocator), colorCount of them
  Visual* visual;
  XImage* scratch;             // strip image through which rendered rows reach the view pixmap
  struct StripMemory* strips;  // its buffers, kept between renderings (display/render/strips.h)
  Region viewRegion;
  Region clipRegion;
  int ditherFlag;
  int instanceCount;
  int viewValid;
  int filterBackground;  // -1 while -emboss is non-zero, else -filterbg
  int funcInUse;
  int trackedBackground;
  Tcl_TimerToken animTimer;
  int animDelay;  // ms; -1 stopped, -2 the image's own frame delay
  int animRepeat;
  int animIdle;  // an idle call of the next step is pending
  int deleted;   // set when deletion began; checked after anything that may run scripts
  int clipXor, frameXor, frameDynamic;
  BitMask resultMask;  // image coordinates; its bits lie over the exported mask image
  BitMask frameMask;   // view coordinates
  BitMask clipMask;    // image coordinates
  BitMask classMask;   // mask-source image coordinates
  BitMask dataMask;    // image coordinates
  unsigned char dataTable[256];
  unsigned char classTable[256];
  int maskBandInUse;
  int maskState;  // > 0 masking on in that -maskon kind; < 0 off, remembering the kind; 0 off
  int maskOn;
  int maskOpaque;
  int resultMaskFlag;
  int maskRebuilding;  // set while this master rebuilds its result mask
  Pixmap stipple;
  GC bitmapGC;
  struct Polyg* clipPolygons;
  struct Polyg* framePolygons;
  // Option values (gimgConfigSpecs); the raw-layout options live in head.
  Tk_Uid foregroundUid, backgroundUid, stippleUid;
  char* file;
  char* maskFile;
  char* maskClass;
  char* data;
  int width, height;  // view size in view pixels (a turned view swaps them)
  int sc, sr;         // -sc, -sr: first image column and row shown (0-based image indices)
  int xflip, yflip;   // non-zero: the column or row axis is mirrored
  double mx, my;      // -mx, -my: zoom, view pixels per image column and per image row
  int rotate;         // quarter turns of the view
  int tile;           // 0 no tiling; positive over the whole widget, negative over the asked area
  int tw, th;         // -tw, -th: width and height in pixels reported to Tk while tiling
  int greys, reds, greens, blues;  // the colour layout in use: grey cells and levels per channel
  int comb[4];                     // count, then three 1-based band numbers (0 off)
  int range;                       // -range: kRangeMean or kRangeDetail (configure/lookup.h)
  int autod;                       // -autod: recognise the -file image (1) or open it raw (0)
  int update;                      // -update: open the -file image again at every configure
  int dither;                      // -dither: error diffusion mode on 8-bit visuals, 0 none
  int truePalette;                 // the view shows the head's palette as it is
  double dg;                       // -dg: dither gain, the share of the error passed on (0 to 1)
  double contrast, bright;
  double low[3];
  double high[3];
  double gamma, stdFactor;
  int gmid;  // -gmid: gamma curve mode: 0 power curve, 1 S-curve about the middle, else none
  int func, layer;
  int palette[4];  // greys, red, green, blue levels; greys -1 "Default"
  // The greys of palette came from "Default" for an image of grey or no palette: a later
  // description (a volume of a colour table) still chooses the default view.
  bool greysByDefault;
  int maxw, maxh, turbo, maskImgBand;
  double sharpness, emboss;
  int filterDir, filterBg;
} GimgMaster;
}

// The cell of a pixel whose channel entries sum to sum.
inline int cellOfSum(const GimgMaster* m, int sum) {
  sum = sum < 255 ? sum : 255;
  return m->greyCellsInUse ? m->greyCells[sum] : sum;
}

namespace vorn {

// Bits of paletteFlags: which parts of the colour layout the view uses.
enum : int {
  kPaletteGreyRamp = 1,     // a ramp of grey cells
  kPaletteRedLevels = 2,    // more than one red level
  kPaletteGreenLevels = 4,  // more than one green level
  kPaletteBlueLevels = 8,   // more than one blue level
};
constexpr int kPaletteColourCube = kPaletteRedLevels | kPaletteGreenLevels | kPaletteBlueLevels;

// The grey cells of the "Default" palette for a view of one band without a palette (and while
// no image is shown).
constexpr int kDefaultGreys = 28;

// The mask state: masking is on in a kind (1 to 4), or off; an off state remembers the kind that
// was on, so that switching back on needs no rebuild.
inline bool maskingOn(const GimgMaster* m) {
  return m->maskState > 0;
}
inline bool maskSwitchedOff(const GimgMaster* m) {
  return m->maskState < 0;
}
inline int maskKind(const GimgMaster* m) {
  return m->maskState < 0 ? -m->maskState : m->maskState;
}
inline void switchMaskOff(GimgMaster* m) {
  if (m->maskState > 0) m->maskState = -m->maskState;
}

}  // namespace vorn
