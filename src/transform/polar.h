// Polar angles around the focal point's ground position: nine angle functions, one for each
// place of the centre relative to the image, so that the angle runs without a jump over the
// image, and the ranges of radius and angle the image covers.
#pragma once

extern "C" {

typedef float (*PolarAngle)(float x, float y, float r);

float gtop1(float x, float y, float r);
float gtop2(float x, float y, float r);
float gtop3(float x, float y, float r);
float gtop4(float x, float y, float r);
float gtop5(float x, float y, float r);
float gtop6(float x, float y, float r);
float gtop7(float x, float y, float r);
float gtop8(float x, float y, float r);
float gtop9(float x, float y, float r);

// The angle function for the rectangle (x0, y0)–(x1, y1) seen from (xc, yc), with the ranges.
PolarAngle gtopParams(double x0, double y0, double x1, double y1, double xc, double yc, double* rMin,
                      double* rMax, double* thetaMin, double* thetaMax);
}
