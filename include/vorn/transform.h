/* Tcl command procedures that run a transform application under a fixed name, for extensions
   that register their own commands: argv[0] and argv[1] are the command and subcommand words, the
   words after them go to the application. TCL_ERROR with "Exec error from ARGV0 ARGV1" when the
   application failed (its messages are on the console), else TCL_OK. */
#ifndef VORN_TRANSFORM_H
#define VORN_TRANSFORM_H

#include <tcl.h>

#include <stdint.h>

#include "vorn/core.h"
#include "vorn/image.h"

#ifdef __cplusplus
extern "C" {
#endif

/* rimage trans, shown as "rimage copy". */
int rimgCopy(ClientData data, Tcl_Interp* interp, int argc, const char** argv);
/* rimage georef. */
int rimgGeoref(ClientData data, Tcl_Interp* interp, int argc, const char** argv);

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
   "Error in rOrient: malloc.\n" (or for a record without images or pairs). */
int rOrient0(GtopRun* run);

/* Parameters as key=value words, the keys ending in "=" ({"in=", NULL}, ...): parseParams sets
   the first key's value to argv[0] and gives each later word to the first key it begins with,
   whose value becomes the rest of the word (pointing into the word). Answers 1 + the number of
   later words that found a key. nParams is the number of keys of calc makefft: in=, out=, b=,
   op=. */
extern const int nParams;
int parseParams(int argc, const char** argv, OptionEntry* table, int count);

#ifdef __cplusplus
}
#endif

#endif
