/* Tcl command procedures that run a transform application under a fixed name, for extensions
   that register their own commands: argv[0] and argv[1] are the command and subcommand words, the
   words after them go to the application. TCL_ERROR with "Exec error from ARGV0 ARGV1" when the
   application failed (its messages are on the console), else TCL_OK. */
#ifndef VORN_TRANSFORM_H
#define VORN_TRANSFORM_H

#include <tcl.h>
#include "vorn/export.h"
#include "vorn/image.h"

#include <stdint.h>

#include "vorn/core.h"
#include "vorn/image.h"

#ifdef __cplusplus
extern "C" {
#endif

/* rimage trans, shown as "rimage copy". */
VORN_EXPORT int rimgCopy(ClientData data, Tcl_Interp* interp, int argc, const char** argv);
/* rimage georef. */
VORN_EXPORT int rimgGeoref(ClientData data, Tcl_Interp* interp, int argc, const char** argv);

/* rimage gfftrans. */
VORN_EXPORT int rimgFFT(ClientData data, Tcl_Interp* interp, int argc, const char** argv);

/* The entries of the transform applications, as the rimage and calc commands call them:
   fn(prog, argc, argv) answers 2 after printing the usage, 1 when done, 0 on failure. */
VORN_EXPORT int gconvAp(const char* prog, int argc, const char** argv);
VORN_EXPORT int gRotateAp(const char* prog, int argc, const char** argv);
VORN_EXPORT int cropRimgAp(const char* prog, int argc, const char** argv);
VORN_EXPORT int copyRimgAp(const char* prog, int argc, const char** argv);
VORN_EXPORT int georefRimgAp(const char* prog, int argc, const char** argv);
VORN_EXPORT int dataRimgAp(const char* prog, int argc, const char** argv);
VORN_EXPORT int rfmRimgAp(const char* prog, int argc, const char** argv);
VORN_EXPORT int sectRimgAp(const char* prog, int argc, const char** argv);
VORN_EXPORT int gFFTransAp(const char* prog, int argc, const char** argv);
VORN_EXPORT int gtopAp(const char* prog, int argc, const char** argv);
VORN_EXPORT int gmakefft(int argc, const char** argv);

/* The geometry of central perspective over a ground grid: interpolation, segment clipping, the
   viewing rotation from a view vector, projection of ground points into the image plane and
   back, the centres of projected areas, and writers that fill segments between two edges. */
/* The value at c on the line through (a, d) and (b, e). */
VORN_EXPORT double interpo(double a, double b, double c, double d, double e);

/* Clip the segment (x1, y1)–(x2, y2) in place to y ≥ top, y ≤ bottom, x ≥ left, x ≤ right;
   0 when nothing of it remains. */
VORN_EXPORT int lineTop(double* x1, double* y1, double* x2, double* y2, double top);
VORN_EXPORT int lineBottom(double* x1, double* y1, double* x2, double* y2, double bottom);
VORN_EXPORT int lineLeft(double* x1, double* y1, double* x2, double* y2, double left);
VORN_EXPORT int lineRight(double* x1, double* y1, double* x2, double* y2, double right);
VORN_EXPORT int winClip(double* x1, double* y1, double* x2, double* y2, double top, double bottom,
                        double left, double right);

/* The viewing rotation m = Rx(e)·Rz(f) (row-major 3 × 3) for a view vector (vx, vy) from a
   focal point h above the target; answers the length of the view vector. */
VORN_EXPORT double rotateConfig(double* m, double vx, double vy, double h, double* e, double* f);

/* Image-plane coordinates (u, v) of the ground point at offsets (X, Y) from the focal point's
   foot and height Z; K is the transposed viewing rotation. NaN when the point has no image. */
VORN_EXPORT void centralProject(const double* K, double zc, double X, double Y, double Z, double vx,
                                double vy, double tz, double* u, double* v);
/* Ground offsets (X, Y) from the focal point's foot of the point at height Z seen through (u, v). */
VORN_EXPORT void rCentralProject(const double* K, double zc, double u, double v, double Z, double vx,
                                 double vy, double tz, double* X, double* Y);
/* The image-plane centre of a DEM (every 8th column and row) or of an image frame's corners. */
VORN_EXPORT void imageCenter(RAMImage* dem, double zs, const double* K, double xc, double yc, double zc,
                             double tx, double ty, double tz, double* cx, double* cy);
VORN_EXPORT void rotateCenter(const double* m, int cols, int rows, double tx, double ty, double tz, double R,
                              double* cx, double* cy);

/* Fill columns a … b (rows from c to e, growing by dc and de per column) or rows a … b (columns
   from c to e) with n-band samples: mode 1 nearest of first and second, 2 linear between them. */
VORN_EXPORT int writeRAMImageSegsY(RAMImage* img, int a, int b, double c, double dc, double e, double de,
                                   const float* first, const float* second, int n, const int* bands,
                                   int mode);
VORN_EXPORT int writeRAMImageSegsX(RAMImage* img, int a, int b, double c, double dc, double e, double de,
                                   const float* first, const float* second, int n, const int* bands,
                                   int mode);

/* The perspective view of a DEM: the view parameters of a focal point, and the samples of one
   ray of the view with and without the terrain's own occlusion. */
VORN_EXPORT double fpParam(double xc, double yc, double zc, double tx, double ty, double tz, double px,
                           double py, double h, double* dist, double* height, double* angle);
VORN_EXPORT void fpCentralProjectWithDem(const float* samples, const float* heights, double zs, float* out,
                                         int n, int pairs, int max, double zc, double r0, double a,
                                         double dist, double height, double* e1, double* h1, double* e2,
                                         double* h2, int* count, int mode, int up);
VORN_EXPORT void orthorRectify(const float* samples, const float* heights, double zs, float* out, int n,
                               int pairs, double zc, double r0);

/* Polar angles around the focal point's ground position: nine angle functions, one for each
   place of the centre relative to the image, so that the angle runs without a jump over the
   image, and the ranges of radius and angle the image covers. */
typedef float (*PolarAngle)(float x, float y, float r);

VORN_EXPORT float gtop1(float x, float y, float r);
VORN_EXPORT float gtop2(float x, float y, float r);
VORN_EXPORT float gtop3(float x, float y, float r);
VORN_EXPORT float gtop4(float x, float y, float r);
VORN_EXPORT float gtop5(float x, float y, float r);
VORN_EXPORT float gtop6(float x, float y, float r);
VORN_EXPORT float gtop7(float x, float y, float r);
VORN_EXPORT float gtop8(float x, float y, float r);
VORN_EXPORT float gtop9(float x, float y, float r);

/* The angle function for the rectangle (x0, y0)–(x1, y1) seen from (xc, yc), with the ranges. */
VORN_EXPORT PolarAngle gtopParams(double x0, double y0, double x1, double y1, double xc, double yc,
                                  double* rMin, double* rMax, double* thetaMin, double* thetaMax);

/* One run of rimage gtop, field by field: the images, the focal point F = (xc, yc, zc) with the
   DEM scale zs, the target T = (tx, ty, tz), the distance R from F to T, the rotation angles e, g,
   f about x, y and z (radians), the view vector T - F, the ground grid's and the output's sizes,
   the resampling of the input and the DEM (1 nearest, 2 bilinear), the overwrite flag, the flag
   of an orientation given with -ro, the polar ranges, the gap of GFP3D, the output offset, the
   band pairs (0-based), the viewing rotation M (row-major 3 x 3), the mode (0 POLAR to 7 ORTHOR)
   and the polar angle function. */
#define GTOP_MAX_PAIRS 8192
typedef float (*GtopAngleProc)(float x, float y, float r);
typedef struct GtopRun {
  RAMImage* input;
  RAMImage* output;
  RAMImage* dem; /* NULL when none */
  double xc, yc, zc, zs;
  double tx, ty, tz;
  double R, e, g, f;
  double vx, vy, vz;
  int32_t groundRows, groundColumns, outRows, outColumns;
  int32_t resampling, demResampling;
  int32_t overwrite;
  int32_t oriented;
  double rMin, rMax, thetaMin, thetaMax;
  double gap;
  float offx, offy;
  int32_t pairCount;
  int32_t inBands[GTOP_MAX_PAIRS];
  int32_t outBands[GTOP_MAX_PAIRS];
  double M[9];
  int32_t mode;
  GtopAngleProc angle;
} GtopRun;

/* A perspective image resampled onto a flat ground grid, centred by the projected frame of the
   ground grid (groundColumns x groundRows) seen at distance R: output pixel (x, y) of the
   outRows x outColumns grid takes the nearest input sample of each pair (0 outside the input),
   rows written whole from column 0. Prints "rOrient size: %d\n"; answers 1, or 0 after
   "Error in rOrient: malloc.\n", or 0 for a record without images or pairs or with a band its
   image lacks. */
VORN_EXPORT int rOrient0(GtopRun* run);

/* Parameters as key=value words, the keys ending in "=" ({"in=", NULL}, ...): parseParams sets
   the first key's value to argv[0] and gives each later word to the first key it begins with,
   whose value becomes the rest of the word (pointing into the word). Answers 1 + the number of
   later words that found a key. nParams is the number of keys of calc makefft: in=, out=, b=,
   op=. */
VORN_EXPORT extern const int nParams;
VORN_EXPORT int parseParams(int argc, const char** argv, OptionEntry* table, int count);

#ifdef __cplusplus
}
#endif

#endif
