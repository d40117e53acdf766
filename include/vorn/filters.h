/* The frequency-domain filters of the row and column Fourier transform, for extensions that
   filter spectra of their own: bell (low pass), high pass and notch, each in a 2-D form and
   along rows or columns only. Spectra are centred (zero frequency at column cols/2, row
   rows/2) and stored as rows of complex samples (two floats each). */
#ifndef VORN_FILTERS_H
#define VORN_FILTERS_H

#include <stdint.h>

#include "vorn/export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* One filter run's parameters; radii and centre in samples, angle in degrees. */
typedef struct FilterParams {
  int32_t rows, cols; /* of the whole spectrum */
  float angle;        /* rotation of the 2-D forms */
  float cx, cy;       /* centre: cols/2 and rows/2 for bell and high, the point for notch */
  float r;            /* radius (the mean of rx and ry when both are given) */
  float n;            /* exponent */
  float rx, ry;       /* radii along the rotated axes */
  float amp;          /* strength of high and notch */
} FilterParams;

/* Multiplies both floats of every affected sample of a block (nRows rows of nCols complex
   samples, row-major, at rows firstRow … and columns firstCol … of the spectrum) by the
   filter's transfer value. */
typedef void (*FilterFunction)(const FilterParams* params, float* data, int firstCol, int nCols, int firstRow,
                               int nRows);

/* fbell, xfbell, yfbell, high, xhigh, yhigh, notch, xnotch, ynotch: entry 3 · filter + form,
   filter 0 bell, 1 high, 2 notch; form 0 2-D, 1 along rows only, 2 along columns only. */
VORN_EXPORT extern const FilterFunction fltrSuite[9];

VORN_EXPORT void fbell(const FilterParams*, float*, int, int, int, int);
VORN_EXPORT void xfbell(const FilterParams*, float*, int, int, int, int);
VORN_EXPORT void yfbell(const FilterParams*, float*, int, int, int, int);
VORN_EXPORT void high(const FilterParams*, float*, int, int, int, int);
VORN_EXPORT void xhigh(const FilterParams*, float*, int, int, int, int);
VORN_EXPORT void yhigh(const FilterParams*, float*, int, int, int, int);
VORN_EXPORT void notch(const FilterParams*, float*, int, int, int, int);
VORN_EXPORT void xnotch(const FilterParams*, float*, int, int, int, int);
VORN_EXPORT void ynotch(const FilterParams*, float*, int, int, int, int);
/* The 2-D notch without rotation, whatever the angle. */
VORN_EXPORT void notch0(const FilterParams*, float*, int, int, int, int);

#ifdef __cplusplus
}
#endif

#endif
