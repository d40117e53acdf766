// The row-level machinery of every rendering: one band-line sampled through a column map into a
// display line (with or without a lookup table), the display filters, error diffusion, and the
// quarter turns of finished strips.
#pragma once

#include <X11/Xlib.h>

#include "vorn/image.h"

extern "C" {

[[gnu::visibility("default")]] unsigned char* getDataForDisp(RAMImage* image, int row, int band,
                                                             const int* map, int first, int end, int count,
                                                             float low, float high,
                                                             const unsigned char* lookup, unsigned char* out);
[[gnu::visibility("default")]] unsigned char* getDataForDisplay(RAMImage* image, int row, int band,
                                                                const int* map, int first, int end, int count,
                                                                float low, float high, unsigned char* out);
[[gnu::visibility("default")]] unsigned char* filter4(int len, unsigned char* line, unsigned char* previous,
                                                      float strength, int background, int first,
                                                      int direction);
[[gnu::visibility("default")]] unsigned char* dithering3(int len, unsigned char* out, const unsigned char* in,
                                                         const unsigned char* lookup,
                                                         const unsigned char* indexTable,
                                                         const signed char* errorTable,
                                                         signed char* errorLine, int mode, int oddRow);
[[gnu::visibility("default")]] unsigned char* dithering(int len, unsigned char* line,
                                                        const unsigned char* lookup,
                                                        const signed char* errorTable, signed char* errorLine,
                                                        int mode);
[[gnu::visibility("default")]] void rotateByteLeft(const unsigned char* src, int count, int n,
                                                   unsigned char* dst, int step);
[[gnu::visibility("default")]] void rotateByteRight(const unsigned char* src, int count, int n,
                                                    unsigned char* dst, int step);
[[gnu::visibility("default")]] void rotateShortLeft(const unsigned char* src, int count, int n,
                                                    unsigned char* dst, int step);
[[gnu::visibility("default")]] void rotateShortRight(const unsigned char* src, int count, int n,
                                                     unsigned char* dst, int step);
[[gnu::visibility("default")]] void rotateRGBLeft(const unsigned char* src, int count, int n,
                                                  unsigned char* dst, int step);
[[gnu::visibility("default")]] void rotateRGBRight(const unsigned char* src, int count, int n,
                                                   unsigned char* dst, int step);
// Turn a strip of width lines of height pixels into the image's data and put the image; the
// pixels and colour count are accepted for the callers' sake and not used.
[[gnu::visibility("default")]] int Put8BitimageLeft(unsigned long* pixels, int colours, Display* display,
                                                    Drawable drawable, GC gc, XImage* image, int srcX,
                                                    int srcY, int dstX, int dstY, unsigned width,
                                                    unsigned height, const unsigned char* strip);
[[gnu::visibility("default")]] int Put8BitimageRight(unsigned long* pixels, int colours, Display* display,
                                                     Drawable drawable, GC gc, XImage* image, int srcX,
                                                     int srcY, int dstX, int dstY, unsigned width,
                                                     unsigned height, const unsigned char* strip);
[[gnu::visibility("default")]] int Put16BitimageLeft(unsigned long* pixels, int colours, Display* display,
                                                     Drawable drawable, GC gc, XImage* image, int srcX,
                                                     int srcY, int dstX, int dstY, unsigned width,
                                                     unsigned height, const unsigned char* strip);
[[gnu::visibility("default")]] int Put16BitimageRight(unsigned long* pixels, int colours, Display* display,
                                                      Drawable drawable, GC gc, XImage* image, int srcX,
                                                      int srcY, int dstX, int dstY, unsigned width,
                                                      unsigned height, const unsigned char* strip);
[[gnu::visibility("default")]] int Put24BitimageLeft(unsigned long* pixels, int colours, Display* display,
                                                     Drawable drawable, GC gc, XImage* image, int srcX,
                                                     int srcY, int dstX, int dstY, unsigned width,
                                                     unsigned height, const unsigned char* strip);
[[gnu::visibility("default")]] int Put24BitimageRight(unsigned long* pixels, int colours, Display* display,
                                                      Drawable drawable, GC gc, XImage* image, int srcX,
                                                      int srcY, int dstX, int dstY, unsigned width,
                                                      unsigned height, const unsigned char* strip);
}

namespace vorn {

// Turns a strip of n lines of count pixels of pixelBytes each a quarter left (left true) or right
// into dst, whose lines are step bytes apart.
void turnStrip(const unsigned char* src, int count, int n, int pixelBytes, bool left, unsigned char* dst,
               int step);

// With a palette band and a filter every channel shows one component of the palette entry: lines
// c = last down to 0 take component (channel band c mod 3) of the index in lines[0].
void paletteComponents(const unsigned char (*palette)[3], const int* channelBands, int last, int width,
                       unsigned char* const* lines);

}  // namespace vorn
