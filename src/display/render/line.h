// The row-level machinery of every rendering: one band-line sampled through a column map into a
// display line (with or without a lookup table), the display filters, error diffusion, and the
// quarter turns of finished strips.
#pragma once

#include <X11/Xlib.h>

#include "vorn/display.h"
#include "vorn/image.h"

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
