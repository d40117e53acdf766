/* The ground-control-point calculator: control points pairing an output-frame position (X1, Y1)
   with an input image position (X2 column, Y2 row), the polynomial fit of X2 and Y2 on X1 and
   Y1, residuals, and the parameter file that rimage georef reads. */
#ifndef VORN_GEOCALC_H
#define VORN_GEOCALC_H

#include "vorn/export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The frame camera of calc fplane, one per process and shared by every interpreter: a rotation
   kernel (row-major 3 x 3, initially the identity), then the focal length f (8), the scale
   (1000), the pixel width and height (0.01) and the principal point's column (640) and row
   (512). */
typedef struct FramePlane {
  double kernel[9];
  double f, scale, px, py, colc, rowc;
} FramePlane;
VORN_EXPORT extern FramePlane fp;

#define GEOCALC_MAX_POINTS 300

typedef struct ControlPoint {
  int selected; /* non-zero: the point takes part in the fit */
  int id;
  double x1, y1; /* output-frame position */
  double x2, y2; /* input column and row */
  float dx, dy;  /* residuals of the last fit: observed minus predicted */
} ControlPoint;

typedef struct GeoCalc {
  ControlPoint points[GEOCALC_MAX_POINTS];
  int count;
  int listPosition;
  int running;
  int lineLength, wordCount;
  int nTerms; /* terms of the last fit, 0 before any */
  int degree; /* 0 = bilinear */
  char line[128];
  char lowered[128];
  char* words[24];
  char helpName[80];
  double* rowCoef; /* Y2 coefficients of the centred fit */
  double* colCoef; /* X2 coefficients */
  double* terms;   /* nTerms + 2 doubles of working storage */
  double meanX1, meanY1, meanY2, meanX2;
  double msrj, msri, msr; /* root-mean-square residual in X2, Y2 and of both */
} GeoCalc;

VORN_EXPORT GeoCalc* geoCalcInit(GeoCalc* record);
VORN_EXPORT GeoCalc* geoCalcCreate(void);
VORN_EXPORT void geoCalcDestroy(GeoCalc* record);
VORN_EXPORT GeoCalc* geoCalcFree(GeoCalc* record);
VORN_EXPORT int geoCalcAddRec(GeoCalc* record, const char* text);
VORN_EXPORT int geoCalcGetRec(GeoCalc* record, int i, char* buffer);
VORN_EXPORT int geoCalcGetErr(GeoCalc* record, int i, char* buffer);
VORN_EXPORT void geoCalcGetX(GeoCalc* record, const char* format, char* buffer);
VORN_EXPORT void geoCalcGetY(GeoCalc* record, const char* format, char* buffer);
VORN_EXPORT void geoCalcGetMSR(GeoCalc* record, const char* format, char* buffer);
VORN_EXPORT int geoCalcPutFunc(GeoCalc* record, const char* path);
VORN_EXPORT int geoCalcEquation(GeoCalc* record, int degree);
VORN_EXPORT void geoCalcRotate(GeoCalc* record, double angle, double x2, double y2, double shiftX,
                               double shiftY);
VORN_EXPORT void* memAlloc(unsigned long size, const char* label);

#ifdef __cplusplus
}
#endif

#endif
