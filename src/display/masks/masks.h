// The display masks of a gimg view: data and class masks, their combination with the clip mask
// into the result mask (exported as a 1-bit image), its resampling onto the view grid, and the two
// 1-bit pixmaps the display procedure clips with; also the -stipple pattern.
#pragma once

#include "display/masks/polygons.h"
#include "display/master.h"

extern "C" {

[[gnu::visibility("default")]] int makeMaskBitmap(GimgMaster* master);
[[gnu::visibility("default")]] int gimgConfigBmpMask(GimgMaster* master);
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

}  // namespace vorn
