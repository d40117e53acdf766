// The records of the gimg image type: a GimgMaster per image, a GimgInstance per widget that
// shows it. Plain standard-layout records, zeroed at creation, so that Tk's option machinery can
// write straight into them.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <tcl.h>
#include <tk.h>

#include "display/ports.h"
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
  int paletteFlags;     // bit 0 grey ramp; bits 1..3 red, green, blue levels above 1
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
  int maskState;
  int maskOn;
  int maskOpaque;
  int resultMaskFlag;
  int maskRebuilding;  // set while this master rebuilds its result mask
  Pixmap stipple;
  GC bitmapGC;
  struct Polyg* clipPolygons;
  struct Polyg* framePolygons;
  Tk_Uid foregroundUid, backgroundUid, stippleUid;
  char* file;
  char* maskFile;
  char* maskClass;
  char* data;
  int width, height;
  int sc, sr;
  int xflip, yflip;
  double mx, my;
  int rotate;
  int tile, tw, th;
  int greys, reds, greens, blues;
  int comb[4];  // count, then three 1-based band numbers (0 off)
  int range, autod, update, dither;
  int truePalette;
  double dg, contrast, bright;
  double low[3];
  double high[3];
  double gamma, stdFactor;
  int gmid, func, layer;
  int palette[4];  // greys, red, green, blue levels; greys -1 "Default"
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
