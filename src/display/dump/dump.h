// Writing what a view shows into a new image file (DIB, XBM, TIFF, JPEG) or a Tk photo.
#pragma once

#include "display/master.h"

namespace vorn {

// How one output is made: palette indices (bits 1, 4, 8), three bands, or (JPEG, 8 bits) the
// grey level shown.
enum class DumpKind { indices, rgb, grey };

// Outputs up to this size are cached whole while they are written.
constexpr long long kWholeCacheBytes = 1LL << 28;

// The rows of a view in output order: turns a view of height rows into its output rows.
void writeTurned(RAMImage* output, int band, const unsigned char* view, int width, int height, int rotate);

// True when the view shows an index band through a palette that fits bits per index, so the
// dump keeps that palette and writes the indices as they are.
bool keepsHeadPalette(const GimgMaster* master, int bits);

// dumpIndices with the choice of keepsHeadPalette made by the caller.
void dumpIndicesAs(GimgMaster* master, RAMImage* output, bool asIs);

}  // namespace vorn
