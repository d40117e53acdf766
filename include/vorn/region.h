/* Regions of pixels: bit masks (one bit a pixel) and polygons with the scan-line segment lists
   made from them, for the display's masks, region statistics and polygon drawing.

   Bit masks. The record is called BitMask because X11 declares a type Mask. Rows are padded to
   whole bytes; a set bit means "shown". Owned bits and free-standing records come from Tcl's
   allocator (Tcl_AttemptAlloc, Tcl_Free).

   Polygons. A Polyg is read either as a vertex list (a closed ring, the last vertex joins the
   first; a chain of rings through next) or as a segment list (points paired as the start and
   the exclusive end of one run on one row, sorted by row, then column; a single record). The
   record and its points come from the C heap (malloc, free); release a whole chain with
   polygDelete. Coordinates are signed 16-bit: callers clip before storing. */
#ifndef VORN_REGION_H
#define VORN_REGION_H

#include "vorn/export.h"
#include "vorn/image.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Bit values of columns 0 to 7 of a byte: row 0 for bit order 0 (lowest bit first), row 1 for
   bit order 1 (highest bit first). */
VORN_EXPORT extern const unsigned char bitMask[2][8];

typedef struct BitMask {
  int width;           /* columns */
  int height;          /* rows */
  int bitOrder;        /* 0: column 8k + b is 1 << b of byte k; 1: it is 0x80 >> b */
  int pad;             /* always 8, the bitmap pad handed to X */
  int bytesPerLine;    /* (width + 7) / 8 */
  int borrowed;        /* 1: the bits belong to an image and are never released here */
  unsigned char* data; /* height rows of bytesPerLine bytes, row 0 first */
} BitMask;

/* No data, not borrowed, the host's bit order, pad 8; sizes left as they are. */
VORN_EXPORT BitMask* maskInit(BitMask* mask);
/* A new record with width x height bits, every byte set to fill; null when out of memory. */
VORN_EXPORT BitMask* maskCreate(int width, int height, int fill);
/* maskClose, then releases the record; answers 0. */
VORN_EXPORT int maskDelete(BitMask* mask);
/* (Re)allocates width x height bits, every byte set to fill (0 clears, 255 sets the padding
   too); null, leaving the mask without data, when sizes are negative or memory is short. */
VORN_EXPORT BitMask* maskOpen(BitMask* mask, int width, int height, int fill);
/* Releases owned bits, then maskInit. */
VORN_EXPORT void maskClose(BitMask* mask);
/* Lays the mask over the pixel memory of a one-band, 1-bit, memory-resident image whose lines
   lie one after another: its cache, columns, rows, lineBytes and swap (the bit order). The mask
   never releases these bits. */
VORN_EXPORT BitMask* maskRimgInit(BitMask* mask, const RAMImage* image);
/* Copies row from onto row to. */
VORN_EXPORT void maskCopyLine(BitMask* mask, int from, int to);
/* Sets (never clears) the bits for the non-zero bytes of values. direction 0: values has width
   entries, value i is column i of row line; direction < 0: height entries, value i is column
   line of row height - 1 - i; direction > 0: height entries, value i is column
   width - 1 - line of row i. */
VORN_EXPORT void maskPutLine(BitMask* mask, int line, const unsigned char* values, int direction);
/* Reads row through a display port of portCount source columns: out[i] is 0 outside
   first <= i < last, else the bit value of column port[i] (non-zero when set). */
VORN_EXPORT void maskGetLine(const BitMask* mask, int row, int first, int last, const int* port,
                             int portCount, unsigned char* out);
/* Sets columns x0 to x1 - 1 of row, clipped to the mask. */
VORN_EXPORT void maskTurnOnSeg(BitMask* mask, int row, int x0, int x1);

typedef struct PolygPoint {
  short x; /* column */
  short y; /* row */
} PolygPoint;

typedef struct Polyg {
  int capacity;       /* point slots allocated */
  int count;          /* points in use */
  PolygPoint* points; /* capacity slots */
  struct Polyg* next; /* next ring of a chain, null at its end */
} Polyg;

/* -1, 0 or 1: a point comes first when its row is smaller, or the rows are equal and its column
   is smaller. */
VORN_EXPORT int cmpPoint(const PolygPoint* a, const PolygPoint* b);

VORN_EXPORT Polyg* polygInit(Polyg* p);
/* Resizes to n slots (new slots zeroed, count cut to n); on failure the list becomes empty and
   "Error in polyAllocPt: fail to allocate memory.\n" is printed. Answers the points. */
VORN_EXPORT PolygPoint* polygAllocPt(Polyg* p, int n);
/* Appends a point, growing the storage when full; nothing when storage cannot be had.
   Coordinates beyond the 16-bit range are held at its ends, never wrapped. */
VORN_EXPORT Polyg* polygAddPt(Polyg* p, int x, int y);
VORN_EXPORT void polygFreePt(Polyg* p);
/* A new record with n zeroed points in use; null when out of memory. */
VORN_EXPORT Polyg* polygCreate(int n);
/* A copy of the first ring (next is null); null for null or when out of memory. */
VORN_EXPORT Polyg* polygCopy(const Polyg* p);
/* Releases a whole chain; null is accepted. */
VORN_EXPORT void polygDelete(Polyg* p);

/* Scan conversion of one ring (next is not followed) into a new segment list: a ring covers the
   rows of its top edges, not those of its bottom edges, and columns up to its right edges
   exclusive. Null when out of memory. polygPolySeg0 is the same conversion. */
VORN_EXPORT Polyg* polygPolySeg(const Polyg* p);
VORN_EXPORT Polyg* polygPolySeg0(const Polyg* p);
/* A new segment list, the even-odd combination of every ring of the chain (holes cut out). */
VORN_EXPORT Polyg* polygComb(const Polyg* p);
/* The same combination computed by successive symmetric differences. */
VORN_EXPORT Polyg* polygMerge(const Polyg* p);
/* Paints every segment of a segment list into the mask (clipped). */
VORN_EXPORT void segMask(const Polyg* list, BitMask* mask);
/* Paints the union of the ring interiors of the chain. */
VORN_EXPORT void polygMask0(const Polyg* p, BitMask* mask);
/* xorFlag 0: polygMask0; otherwise the even-odd combination of the chain. */
VORN_EXPORT void polygMask(const Polyg* p, BitMask* mask, int xorFlag);

/* Appends one segment (two points); nothing when the list has no storage. */
VORN_EXPORT void segAdd(Polyg* list, PolygPoint start, PolygPoint end);
/* Appends a segment to a list built in order, merging it into the last one when they touch. */
VORN_EXPORT void segAppendOr(Polyg* list, PolygPoint start, PolygPoint end);
/* Appends a boundary point, or removes the last point when it equals the new one. */
VORN_EXPORT void segAppendXor(Polyg* list, PolygPoint point);
/* New lists: union, intersection and symmetric difference; the operands stay as they are. */
VORN_EXPORT Polyg* segOr(const Polyg* a, const Polyg* b);
VORN_EXPORT Polyg* segAnd(const Polyg* a, const Polyg* b);
VORN_EXPORT Polyg* segXor(const Polyg* a, const Polyg* b);
/* A new list of the gaps between the segments within columns x0 to x1 - 1 of the rows y0 to y1
   that hold segments; null when out of memory. */
VORN_EXPORT Polyg* segNot(const Polyg* list, int x0, int y0, int x1, int y1);
/* Sorts the points by cmpPoint. */
VORN_EXPORT void sortPolySeg(Polyg* list);
/* Removes every pair whose start equals its end and shrinks the storage to the count. */
VORN_EXPORT void segRemoveDup(Polyg* list);

#ifdef __cplusplus
}
#endif

#endif
