/* The gimg Tk image type for other extensions: its type record and option table, the registry of
   gimg images, their configuration, rendering, masks, queries and captures, and the display line
   pipeline and ports under them. A gimg image is a GimgMaster, shown in widgets through
   GimgInstances; both are handed out by these functions and read only by them. */
#ifndef VORN_DISPLAY_H
#define VORN_DISPLAY_H

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <tcl.h>
#include <tk.h>

#include "vorn/export.h"
#include "vorn/image.h"
#include "vorn/region.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct GimgMaster GimgMaster;
typedef struct GimgInstance GimgInstance;

/* The argv-style type record, which the package registers with Tk_CreateOldImageType, and the
   option table of every gimg image (Tk_ConfigSpec rows ending with TK_CONFIG_END), for
   extensions that list or document the options. */
VORN_EXPORT extern Tk_ImageType tkGimgImageType;
VORN_EXPORT extern Tk_ConfigSpec gimgConfigSpecs[];

/* The gimg image type: its registration, the lookup through Tcl, the teardown at exit and
   the delete procedure of an image command. */
VORN_EXPORT int Gimg_Init(Tcl_Interp* interp);
VORN_EXPORT GimgMaster* gimgGetByName0(Tcl_Interp* interp, const char* name);
VORN_EXPORT void gimgDeleteAll(void);
VORN_EXPORT void gimgCmdDeletedProc(ClientData master);

/* The command procedure of every gimg image; client data is the master. */
VORN_EXPORT int gimgCmd(ClientData master, Tcl_Interp* interp, int argc, const char** argv);

/* The registry of masters and the lookup of a master by the name of its image command. */
VORN_EXPORT int gimgAdd(GimgMaster* master);
VORN_EXPORT void gimgErase(GimgMaster* master);
VORN_EXPORT GimgMaster* gimgGetByName(Tcl_Interp* interp, const char* name);
VORN_EXPORT int gimgNames(Tcl_Interp* interp);

/* The GCs of a master. */
VORN_EXPORT int gimgGetGC(GimgMaster* master);
VORN_EXPORT int gimgInitDrawGC(GimgMaster* master);

/* Display ports map each view column or row to an image column or row; view ports hold one
   off-screen pixmap of the view with its size, depth and origin. */
typedef struct DisplayPort {
  int* map;    /* image index shown at each view position; null while the port is empty */
  int count;   /* view positions */
  int origin;  /* image index of view position 0 (of the last one when flipped) */
  int flip;    /* non-zero when the axis is mirrored */
  double zoom; /* view positions per image index */
} DisplayPort;

typedef struct ViewPort {
  Display* display;
  Drawable drawable; /* the window for whose screen the pixmap is made */
  Pixmap pixmap;     /* 0 until first asked for */
  int depth;
  int width, height;
  int originX, originY; /* where the builders place the view in a target drawable */
  int valid;            /* the pixmap holds the current rendering */
} ViewPort;

VORN_EXPORT void dpInit(DisplayPort* port);
VORN_EXPORT DisplayPort* dpCreate(void);
VORN_EXPORT DisplayPort* dpOpen(DisplayPort* port, int count, int origin, int flip, double zoom);
VORN_EXPORT void dpClose(DisplayPort* port);
VORN_EXPORT void dpDelete(DisplayPort* port);
VORN_EXPORT void dpRange(const DisplayPort* port, int limit, int* first, int* end);
VORN_EXPORT double dpScreen(const DisplayPort* port, double v);
VORN_EXPORT double dpImage(const DisplayPort* port, double s);

VORN_EXPORT void vpInit(ViewPort* port, Display* display);
VORN_EXPORT ViewPort* vpCreate(Display* display);
VORN_EXPORT int vpOpen(ViewPort* port, Drawable drawable, int width, int height, int depth, int originX,
                       int originY);
VORN_EXPORT Pixmap vpPixmap(ViewPort* port);
VORN_EXPORT void vpClose(ViewPort* port);
VORN_EXPORT void vpDelete(ViewPort* port);

/* Configuring a master from option words and from the store's notifications. */
VORN_EXPORT int gimgConfigureMaster(GimgMaster* master, int argc, const char** argv, int flags);
VORN_EXPORT int gimgConfigByRimg(GimgMaster* master);
VORN_EXPORT int gimgConfig(GimgMaster* master);
VORN_EXPORT int gimgGetRegion(GimgMaster* master);
VORN_EXPORT void gimgNormalizeCntrst(GimgMaster* master);

/* Rendering and showing a view: the pixmap of its image, the store's update, and the display
   procedure of its widgets. */
VORN_EXPORT Drawable makePixmap(GimgMaster* source, GimgInstance* instance, RAMImage* image, int toPixmap,
                                DisplayPort* columnPort, DisplayPort* rowPort);
VORN_EXPORT int gimgUpdateDisplay(GimgMaster* master);
VORN_EXPORT int gimgUpdateClient(GimgMaster* master);
VORN_EXPORT void gimgDisplay0(ClientData instance, Display* display, Drawable drawable, int imageX,
                              int imageY, int width, int height, int drawableX, int drawableY);

/* Coordinates between the image, the view, the canvas, the file and the map. */
VORN_EXPORT void gimgScreenTrans(GimgMaster* master, double imageX, double imageY, double* viewX,
                                 double* viewY);
VORN_EXPORT void gimgImageTrans(GimgMaster* master, double viewX, double viewY, double* imageX,
                                double* imageY);
VORN_EXPORT void gimgCoordinate(GimgMaster* master, const char* xText, const char* yText, int* column,
                                int* row);
VORN_EXPORT int gimgBitmap2FileXY(GimgMaster* master, int argc, const char** argv);
VORN_EXPORT int gimgBitmap2MapXY(GimgMaster* master, int argc, const char** argv);
VORN_EXPORT int gimgCanvas2ImageXY(GimgMaster* master, int argc, const char** argv);
VORN_EXPORT int gimgCanvas2FileXY(GimgMaster* master, int argc, const char** argv);
VORN_EXPORT int gimgCanvas2MapXY(GimgMaster* master, int argc, const char** argv);
VORN_EXPORT int gimgFile2CanvasXY(GimgMaster* master, int argc, const char** argv);
VORN_EXPORT int gimgImage2CanvasXY(GimgMaster* master, int argc, const char** argv);
VORN_EXPORT int gimgScreenXY(GimgMaster* master, int argc, const char** argv);
VORN_EXPORT int gimgMap2CanvasXY(GimgMaster* master, int argc, const char** argv);

/* Colour cells of visuals of 8 bits or fewer, and the quantisation and gamma tools. */
VORN_EXPORT void CreateGimgPalette(GimgMaster* master);
VORN_EXPORT void FreeGimgPalette(GimgMaster* master);
VORN_EXPORT unsigned long* CreatePal(Display* display, Colormap colormap, signed char (*errorTable)[3],
                                     int greys, int red, int green, int blue);
VORN_EXPORT unsigned long* AllocPal(Display* display, Colormap colormap, const unsigned char (*table)[3],
                                    int n);
VORN_EXPORT int TkQueryColors(Display* display, Colormap colormap, XColor* cells, int n);
VORN_EXPORT int createClrIndices(unsigned char (*table)[3], int greys, int red, int green, int blue);
VORN_EXPORT void colorQuantify(signed char* errorTable, unsigned char* levels, int n, unsigned char* map,
                               float scale);
VORN_EXPORT void Quantification(unsigned char* table, int n, int step, int top);
VORN_EXPORT void QuantificationErr(signed char* table, int n, int step);
VORN_EXPORT double fgamma(double x, double gamma, int mode);
VORN_EXPORT void CreateFunctionTable(unsigned char* table, int n, int outLow, int outHigh, double lo,
                                     double hi, const unsigned char* indexMap, double gamma, int mode);

/* Lookup and transfer tables of the channels. */
VORN_EXPORT int GimgCreateLookup(GimgMaster* master, int func, float std);
VORN_EXPORT int createLookup24(GimgMaster* master, int func, float std);
VORN_EXPORT int createLookup8(GimgMaster* master, int func, float std);
VORN_EXPORT int createLookup24_bak(GimgMaster* master, int func, float std);
VORN_EXPORT int createLookup24_bak1(GimgMaster* master, int func, float std);
VORN_EXPORT void GimgCreateTrans(GimgMaster* master, int func, float std);
VORN_EXPORT int createFunction(GimgMaster* master, int func, float std, int band, float gamma,
                               unsigned char* table, int n, int outLow, int outHigh, double* low,
                               double* high, const unsigned char* indexMap);
VORN_EXPORT int GimgParsePalette(const char* text, int* greys, int* red, int* green, int* blue);

/* Volumes and animation. */
VORN_EXPORT int gimgSeekVolume(GimgMaster* master, int argc, const char** argv);
VORN_EXPORT int gimgAnimate(GimgMaster* master, int argc, const char** argv);
VORN_EXPORT void gimgNextImage(ClientData master);
VORN_EXPORT void gimgRemoveFromAnimationQueue(GimgMaster* master);
VORN_EXPORT int gimgSetIndicesConfig(GimgMaster* master);

/* The display line pipeline: one band-line into one display line, filters, dithering and the
   quarter turns of finished strips. None keeps state or allocates. */
VORN_EXPORT unsigned char* getDataForDisp(RAMImage* image, int row, int band, const int* map, int first,
                                          int end, int count, float low, float high,
                                          const unsigned char* lookup, unsigned char* out);
VORN_EXPORT unsigned char* getDataForDisplay(RAMImage* image, int row, int band, const int* map, int first,
                                             int end, int count, float low, float high, unsigned char* out);
VORN_EXPORT unsigned char* filter4(int len, unsigned char* line, unsigned char* previous, float strength,
                                   int background, int first, int direction);
VORN_EXPORT unsigned char* dithering3(int len, unsigned char* out, const unsigned char* in,
                                      const unsigned char* lookup, const unsigned char* indexTable,
                                      const signed char* errorTable, signed char* errorLine, int mode,
                                      int oddRow);
VORN_EXPORT unsigned char* dithering(int len, unsigned char* line, const unsigned char* lookup,
                                     const signed char* errorTable, signed char* errorLine, int mode);
VORN_EXPORT void rotateByteLeft(const unsigned char* src, int count, int n, unsigned char* dst, int step);
VORN_EXPORT void rotateByteRight(const unsigned char* src, int count, int n, unsigned char* dst, int step);
VORN_EXPORT void rotateShortLeft(const unsigned char* src, int count, int n, unsigned char* dst, int step);
VORN_EXPORT void rotateShortRight(const unsigned char* src, int count, int n, unsigned char* dst, int step);
VORN_EXPORT void rotateRGBLeft(const unsigned char* src, int count, int n, unsigned char* dst, int step);
VORN_EXPORT void rotateRGBRight(const unsigned char* src, int count, int n, unsigned char* dst, int step);
/* Turn a strip of width lines of height pixels into the image's data and put the image; the
   pixels and colour count are accepted for the callers' sake and not used. */
VORN_EXPORT int Put8BitimageLeft(unsigned long* pixels, int colours, Display* display, Drawable drawable,
                                 GC gc, XImage* image, int srcX, int srcY, int dstX, int dstY, unsigned width,
                                 unsigned height, const unsigned char* strip);
VORN_EXPORT int Put8BitimageRight(unsigned long* pixels, int colours, Display* display, Drawable drawable,
                                  GC gc, XImage* image, int srcX, int srcY, int dstX, int dstY,
                                  unsigned width, unsigned height, const unsigned char* strip);
VORN_EXPORT int Put16BitimageLeft(unsigned long* pixels, int colours, Display* display, Drawable drawable,
                                  GC gc, XImage* image, int srcX, int srcY, int dstX, int dstY,
                                  unsigned width, unsigned height, const unsigned char* strip);
VORN_EXPORT int Put16BitimageRight(unsigned long* pixels, int colours, Display* display, Drawable drawable,
                                   GC gc, XImage* image, int srcX, int srcY, int dstX, int dstY,
                                   unsigned width, unsigned height, const unsigned char* strip);
VORN_EXPORT int Put24BitimageLeft(unsigned long* pixels, int colours, Display* display, Drawable drawable,
                                  GC gc, XImage* image, int srcX, int srcY, int dstX, int dstY,
                                  unsigned width, unsigned height, const unsigned char* strip);
VORN_EXPORT int Put24BitimageRight(unsigned long* pixels, int colours, Display* display, Drawable drawable,
                                   GC gc, XImage* image, int srcX, int srcY, int dstX, int dstY,
                                   unsigned width, unsigned height, const unsigned char* strip);

/* The pixmap builders of each visual. */
/* Tells Tk that the whole view changed (the tile, when the view is tiled). */
VORN_EXPORT void gimgRedrawDisplay(GimgMaster* master);
VORN_EXPORT Drawable make24BitPixmap(GimgMaster* source, GimgInstance* instance, RAMImage* image,
                                     int toPixmap, DisplayPort* columnPort, DisplayPort* rowPort);
VORN_EXPORT Drawable make16BitPixmap(GimgMaster* source, GimgInstance* instance, RAMImage* image,
                                     int toPixmap, DisplayPort* columnPort, DisplayPort* rowPort);
VORN_EXPORT Drawable make8BitPixmap(GimgMaster* source, GimgInstance* instance, RAMImage* image, int toPixmap,
                                    DisplayPort* columnPort, DisplayPort* rowPort);
VORN_EXPORT Drawable dither8BitPixmap(GimgMaster* source, GimgInstance* instance, RAMImage* image,
                                      int toPixmap, DisplayPort* columnPort, DisplayPort* rowPort);

/* Further pixmap builders, not used by the package itself. */
/* The record CreatePixmapFrom1Bits fills: its caller owns it. */
typedef struct GimgBitmapTarget {
  int first; /* cleared by the call */
  Tk_Window window;
  XColor* foreground;
  XColor* background; /* none for a transparent background */
  Pixmap pixmap;
  GC gc;
} GimgBitmapTarget;

VORN_EXPORT Pixmap make1BitPixmap(GimgMaster* master, ViewPort* viewPort, RAMImage* image,
                                  DisplayPort* columnPort, DisplayPort* rowPort,
                                  const unsigned char* bitTable);
VORN_EXPORT Drawable create8BitPixmapDithered(
    Display* display, GC gc, Drawable drawable, int viewWidth, int ignored, int* columnMap, int columns,
    int* rowMap, int rows, XImage* scratch, RAMImage* image, int rotate, const int* channelBands,
    int channelCount, int layerBand, int colourCount, const unsigned long* pixelTable, const double* lows,
    const double* highs, const unsigned char (*lookupTables)[256], int ditherMode,
    const signed char (*errorTables)[256], const unsigned char (*indexTables)[256]);
VORN_EXPORT Pixmap CreatePixmapFrom1Bits(GimgMaster* master, GimgBitmapTarget* target);
VORN_EXPORT void CreateTestData(void);
VORN_EXPORT void apMsg(const char* text);

/* Statistics of what a view shows. */
typedef struct GimgStats {
  double mean;
  double std;
  double min;
  double max;
  double count;
  int binCount;
  int bins[256];
} GimgStats;

VORN_EXPORT int GimgCalcStats(GimgMaster* master, Hist* hists, int index, GimgStats* stats);
VORN_EXPORT int GimgCalcStats0(RAMImage* image, int index, GimgStats* stats);
VORN_EXPORT int GimgCalcStats1(GimgMaster* master, RAMImage* image, int index, GimgStats* stats);
VORN_EXPORT int getGimgIndiceStats(GimgMaster* master, RAMImage* image, int band, int component,
                                   const unsigned char* entryMap, GimgStats* stats);
VORN_EXPORT int getGimgStats(void* ignored, RAMImage* image, int band, GimgStats* stats);
VORN_EXPORT const unsigned char* getRGBIndex(int n, const unsigned char (*palette)[3], int component,
                                             unsigned char* destination, const unsigned char* source);

/* Display masks and the mask pixmaps. */
VORN_EXPORT int makeMaskBitmap(GimgMaster* master);
VORN_EXPORT int gimgConfigBmpMask(GimgMaster* master);
VORN_EXPORT void gimgMaskRimg(GimgMaster* master);
VORN_EXPORT int makeDataMask(GimgMaster* master, const unsigned char* table);
VORN_EXPORT int makeClassMask(GimgMaster* master);
VORN_EXPORT int makeMaskFromClass(RAMImage* image, int band, const unsigned char* table, BitMask* mask);
VORN_EXPORT void clipMask(BitMask* dst, const BitMask* src, int conjunction);
VORN_EXPORT BitMask* makeDispMask(const BitMask* mask, const DisplayPort* colPort, const DisplayPort* rowPort,
                                  int direction);
VORN_EXPORT int makeViewMask(GimgMaster* master, BitMask* mask, int xorFlag, const Polyg* polygons);
VORN_EXPORT Pixmap maskPixmap(GimgMaster* master, const BitMask* mask, ViewPort* port);
VORN_EXPORT ViewPort* makeMaskPixmap(GimgMaster* master, const BitMask* resultMask, const BitMask* frameMask,
                                     ViewPort* framePort, ViewPort* maskPort, const DisplayPort* colPort,
                                     const DisplayPort* rowPort, int direction);
VORN_EXPORT ViewPort* makeMaskPixmapNew(GimgMaster* master, const BitMask* resultMask,
                                        const Polyg* framePolygons, ViewPort* framePort, ViewPort* maskPort,
                                        const DisplayPort* colPort, const DisplayPort* rowPort,
                                        int direction);
VORN_EXPORT int clipMaskBitmap(const Polyg* polygons, BitMask* mask, int xorFlag);
VORN_EXPORT Pixmap patternMaskPixmap(GC gc, ViewPort* port);

/* The mask subcommand and the parsing of shapes into polygons and segment lists. */
VORN_EXPORT int gimgMask(GimgMaster* master, int argc, const char** argv);
VORN_EXPORT int parseMaskID(Tcl_Interp* interp, const char* word);
VORN_EXPORT int gimgParseMaskDef(unsigned char* table, int mode, const char* text);
VORN_EXPORT void gimgMaskClear(GimgMaster* master, int kind, int drop);
VORN_EXPORT Polyg* parsePolygFromObj(Tcl_Interp* interp, int n, const char** words);
VORN_EXPORT Polyg* parsePolygFromRect(Tcl_Interp* interp, const char* text);
VORN_EXPORT Polyg* parsePolygFromPl(Tcl_Interp* interp, int minimum, const char* text);
VORN_EXPORT Polyg* parsePolygFromOv(Tcl_Interp* interp, const char* text);
VORN_EXPORT Polyg* rectToPolyg(float x0, float y0, float x1, float y1);
VORN_EXPORT Polyg* parseObj(Tcl_Interp* interp, int n, const char** words);
VORN_EXPORT Polyg* parseSegFromObj(Tcl_Interp* interp, const Polyg* start, int n, const char** words,
                                   int* err);
VORN_EXPORT Region gimgPolygonRegion(GimgMaster* master, const Polyg* chain, int asGiven);
VORN_EXPORT Region gimgPolygRg(GimgMaster* master, const Polyg* ring);
VORN_EXPORT Region TkPolygonRegion_(XPoint* points, int count, int rule);
VORN_EXPORT Region TkUnionRegion_(Region a, Region b, Region result);
VORN_EXPORT int TkPointInRegion_(Region region, int x, int y);

/* Pixel, line, profile, section, histogram and statistics queries. */
VORN_EXPORT int gimgPrintHist(GimgMaster* master, int argc, const char** argv);
VORN_EXPORT int gimgPrintPixel(GimgMaster* master, int argc, const char** argv);
VORN_EXPORT int gimgPrintLine(GimgMaster* master, int direction, int argc, const char** argv);
VORN_EXPORT int gimgPrintProfile(GimgMaster* master, int argc, const char** argv);
VORN_EXPORT int gimgPrintSection(GimgMaster* master, int argc, const char** argv);
VORN_EXPORT int gimgStats(GimgMaster* master, int argc, const char** argv);
VORN_EXPORT int gimgGraph(GimgMaster* master, int argc, const char** argv);

/* Palette indices, lookup tables, ranges, pixels, residence and rotation of a view. */
VORN_EXPORT int gimgEnhance(GimgMaster* master, int argc, const char** argv);
VORN_EXPORT int gimgGetLookup(GimgMaster* master, int argc, const char** argv);
VORN_EXPORT int gimgSetLookup(GimgMaster* master, int argc, const char** argv);
VORN_EXPORT int gimgSetRange(GimgMaster* master, int argc, const char** argv);
VORN_EXPORT void printPalette(const unsigned char (*palette)[3], int index, char* buffer, int format);
VORN_EXPORT int gimgGetIndices(GimgMaster* master, int argc, const char** argv);
VORN_EXPORT int gimgSetIndices(GimgMaster* master, int argc, const char** argv);
VORN_EXPORT int gimgSetPixel(GimgMaster* master, int argc, const char** argv);
VORN_EXPORT int gimgResident(GimgMaster* master, int argc, const char** argv);
VORN_EXPORT int gimgRotate(GimgMaster* master, int argc, const char** argv);

/* Writing a view into a new image file. */
VORN_EXPORT int gimgDump(GimgMaster* master, int argc, const char** argv);
VORN_EXPORT void dumpIndices(GimgMaster* master, RAMImage* output);
VORN_EXPORT void dumpRGB(GimgMaster* master, RAMImage* output);

/* Drawable capture, the clipboard pixmap, window geometry and Tk photo exchange. */
VORN_EXPORT int initXImage_Bi(ImageHead* head, XImage* image);
VORN_EXPORT int initXImage_RGB(ImageHead* head, Display* display, Colormap colormap, int n);
VORN_EXPORT RAMImage* rimgDrawable(const char* tag, Display* display, Drawable drawable, Colormap colormap,
                                   int x, int y, int width, int height);
VORN_EXPORT Pixmap pixmapDrawable(Display* display, Drawable drawable, Colormap colormap, int x, int y,
                                  int width, int height);
VORN_EXPORT void putDrawableClipboard(Display* display, Drawable drawable, int x, int y, int width,
                                      int height);
VORN_EXPORT int getClipboardBitmapInfo(Display** display, int* width, int* height);
VORN_EXPORT Pixmap copyClipboard(Display** display, int* width, int* height);
VORN_EXPORT Colormap colorMapClipboard(void);
VORN_EXPORT int winGeometry(Tcl_Interp* interp, const char* path, int* x, int* y, int* width, int* height,
                            int flags);
VORN_EXPORT void winFrame(Tcl_Interp* interp, const char* path, int* x, int* y, int* width, int* height);
VORN_EXPORT ClientData getTclCmdClient(Tcl_Interp* interp, const char* name);
VORN_EXPORT Tk_PhotoHandle getTkPhotoHandle(Tcl_Interp* interp, const char* name);
VORN_EXPORT RAMImage* rimgCreateTkPhoto(Tcl_Interp* interp, char* name, ImageHead* head);
VORN_EXPORT int rimgPutTkPhoto(Tcl_Interp* interp, RAMImage* image, const char* photoName);
VORN_EXPORT Pixmap gimgDraw(GimgMaster* master, int x, int y, int width, int height);

VORN_EXPORT int gimgCapturePixmap(GimgMaster* master, int argc, const char** argv);
VORN_EXPORT int gimgCopyimg(GimgMaster* target, int argc, const char** argv);
VORN_EXPORT int gimgCopysub(GimgMaster* target, int argc, const char** argv);

/* Tk photos as memory images of the store. */
VORN_EXPORT RAMImage* rimgOpenTkPhoto(Tcl_Interp* interp, const char* photoName,
                                      const ImageHead* templateHead);
VORN_EXPORT RAMImage* rimgOpenByTkPhoto(Tcl_Interp* interp, const char* option, const char* value,
                                        const ImageHead* templateHead);

#ifdef __cplusplus
}
#endif

#endif
