// The display masks of a gimg view: data and class masks, their combination with the clip mask
// into the result mask (exported as a 1-bit image), its resampling onto the view grid, and the two
// 1-bit pixmaps the display procedure clips with; also the -stipple pattern.
#pragma once

#include <vector>

#include "display/master.h"

extern "C" {

[[gnu::visibility("default")]] int makeMaskBitmap(GimgMaster* master);
[[gnu::visibility("default")]] void gimgMaskRimg(GimgMaster* master);
[[gnu::visibility("default")]] int makeDataMask(GimgMaster* master, const unsigned char* table);
[[gnu::visibility("default")]] int makeClassMask(GimgMaster* master);
[[gnu::visibility("default")]] int makeMaskFromClass(RAMImage* image, int band, const unsigned char* table,
                                                     BitMask* mask);
[[gnu::visibility("default")]] void clipMask(BitMask* dst, const BitMask* src, int conjunction);
[[gnu::visibility("default")]] BitMask* makeDispMask(const BitMask* mask, const DisplayPort* colPort,
                                                     const DisplayPort* rowPort, int direction);
[[gnu::visibility("default")]] int makeViewMask(GimgMaster* master, BitMask* mask, int xorFlag,
                                                const Polyg* polygons);
[[gnu::visibility("default")]] Pixmap maskPixmap(GimgMaster* master, const BitMask* mask, ViewPort* port);
[[gnu::visibility("default")]] ViewPort* makeMaskPixmap(GimgMaster* master, const BitMask* resultMask,
                                                        const BitMask* frameMask, ViewPort* framePort,
                                                        ViewPort* maskPort, const DisplayPort* colPort,
                                                        const DisplayPort* rowPort, int direction);
[[gnu::visibility("default")]] ViewPort* makeMaskPixmapNew(GimgMaster* master, const BitMask* resultMask,
                                                           const Polyg* framePolygons, ViewPort* framePort,
                                                           ViewPort* maskPort, const DisplayPort* colPort,
                                                           const DisplayPort* rowPort, int direction);
[[gnu::visibility("default")]] int clipMaskBitmap(const Polyg* polygons, BitMask* mask, int xorFlag);
[[gnu::visibility("default")]] Pixmap patternMaskPixmap(GC gc, ViewPort* port);
}

namespace vorn {

// Closes the result mask and gives the exported mask image back.
void releaseResultMask(GimgMaster* master);

// The mask step after every rendering: stipple, dynamic frame, mask pixmaps.
void maskAfterRender(GimgMaster* source, GimgMaster* widget, const DisplayPort* colPort,
                     const DisplayPort* rowPort);

// A chain of rings mapped vertex by vertex (in double precision) and cut to the 16-bit range a
// ring stores; never wraps. Null when memory is short.
template <class Map>
Polyg* transformChain(const Polyg* chain, Map&& map);

// The view position of image point (x, y) by the view's ports and rotation, in double precision.
void imageToView(const GimgMaster* master, double x, double y, double* vx, double* vy);

// One ring clipped to the 16-bit plane: the vertices after clipping.
std::vector<std::pair<double, double>> clipToShortRange(const std::vector<std::pair<double, double>>& ring);

Polyg* ringFromPoints(const std::vector<std::pair<double, double>>& points);

template <class Map>
Polyg* transformChain(const Polyg* chain, Map&& map) {
  Polyg* head = nullptr;
  Polyg** tail = &head;
  for (const Polyg* ring = chain; ring != nullptr; ring = ring->next) {
    std::vector<std::pair<double, double>> points;
    for (int i = 0; i < ring->count; ++i) {
      double x, y;
      map(double(ring->points[i].x), double(ring->points[i].y), &x, &y);
      points.emplace_back(x, y);
    }
    Polyg* out = ringFromPoints(clipToShortRange(points));
    if (out == nullptr) {
      polygDelete(head);
      return nullptr;
    }
    *tail = out;
    tail = &out->next;
  }
  return head;
}

}  // namespace vorn
