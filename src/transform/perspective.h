// The geometry of central perspective over a ground grid: interpolation, segment clipping, the
// viewing rotation from a view vector, projection of ground points into the image plane and
// back, the centres of projected areas, and writers that fill segments between two edges.
#pragma once

#include "vorn/image.h"

extern "C" {

// The value at c on the line through (a, d) and (b, e).
double interpo(double a, double b, double c, double d, double e);

// Clip the segment (x1, y1)–(x2, y2) in place to y ≥ top, y ≤ bottom, x ≥ left, x ≤ right;
// 0 when nothing of it remains.
int lineTop(double* x1, double* y1, double* x2, double* y2, double top);
int lineBottom(double* x1, double* y1, double* x2, double* y2, double bottom);
int lineLeft(double* x1, double* y1, double* x2, double* y2, double left);
int lineRight(double* x1, double* y1, double* x2, double* y2, double right);
int winClip(double* x1, double* y1, double* x2, double* y2, double top, double bottom, double left,
            double right);

// The viewing rotation m = Rx(e)·Rz(f) (row-major 3 × 3) for a view vector (vx, vy) from a
// focal point h above the target; answers the length of the view vector.
double rotateConfig(double* m, double vx, double vy, double h, double* e, double* f);

// Image-plane coordinates (u, v) of the ground point at offsets (X, Y) from the focal point's
// foot and height Z; K is the transposed viewing rotation. NaN when the point has no image.
void centralProject(const double* K, double zc, double X, double Y, double Z, double vx, double vy, double tz,
                    double* u, double* v);
// Ground offsets (X, Y) from the focal point's foot of the point at height Z seen through (u, v).
void rCentralProject(const double* K, double zc, double u, double v, double Z, double vx, double vy,
                     double tz, double* X, double* Y);
// The image-plane centre of a DEM (every 8th column and row) or of an image frame's corners.
void imageCenter(RAMImage* dem, double zs, const double* K, double xc, double yc, double zc, double tx,
                 double ty, double tz, double* cx, double* cy);
void rotateCenter(const double* m, int cols, int rows, double tx, double ty, double tz, double R, double* cx,
                  double* cy);

// Fill columns a … b (rows from c to e, growing by dc and de per column) or rows a … b (columns
// from c to e) with n-band samples: mode 1 nearest of first and second, 2 linear between them.
int writeRAMImageSegsY(RAMImage* img, int a, int b, double c, double dc, double e, double de,
                       const float* first, const float* second, int n, const int* bands, int mode);
int writeRAMImageSegsX(RAMImage* img, int a, int b, double c, double dc, double e, double de,
                       const float* first, const float* second, int n, const int* bands, int mode);
}
