// Coordinates of a gimg view: view, unrotated view, image, file and map positions, and the
// subcommands that convert between them.
#pragma once

#include "display/master.h"

extern "C" {

[[gnu::visibility("default")]] void gimgScreenTrans(GimgMaster* master, double imageX, double imageY,
                                                    double* viewX, double* viewY);
[[gnu::visibility("default")]] void gimgImageTrans(GimgMaster* master, double viewX, double viewY,
                                                   double* imageX, double* imageY);
[[gnu::visibility("default")]] void gimgCoordinate(GimgMaster* master, const char* xText, const char* yText,
                                                   int* column, int* row);
[[gnu::visibility("default")]] int gimgBitmap2FileXY(GimgMaster* master, int argc, const char** argv);
[[gnu::visibility("default")]] int gimgBitmap2MapXY(GimgMaster* master, int argc, const char** argv);
[[gnu::visibility("default")]] int gimgCanvas2ImageXY(GimgMaster* master, int argc, const char** argv);
[[gnu::visibility("default")]] int gimgCanvas2FileXY(GimgMaster* master, int argc, const char** argv);
[[gnu::visibility("default")]] int gimgCanvas2MapXY(GimgMaster* master, int argc, const char** argv);
[[gnu::visibility("default")]] int gimgFile2CanvasXY(GimgMaster* master, int argc, const char** argv);
[[gnu::visibility("default")]] int gimgImage2CanvasXY(GimgMaster* master, int argc, const char** argv);
[[gnu::visibility("default")]] int gimgScreenXY(GimgMaster* master, int argc, const char** argv);
[[gnu::visibility("default")]] int gimgMap2CanvasXY(GimgMaster* master, int argc, const char** argv);
}
