// The fit of the ground-control-point calculator, for its two fronts.
#pragma once

#include <tcl.h>

#include "vorn/geocalc.h"

namespace vorn {

// Fits the polynomial pair of degree to the selected points; on success the record holds the
// fit and every point its residuals, otherwise "Not enough GCPs !" is printed and the record's
// earlier fit stays.
bool fitControlPoints(GeoCalc& record, int degree);
// The input position (X2, Y2) the record's fit predicts for (X1, Y1).
void predictPoint(const GeoCalc& record, double x1, double y1, double* x2, double* y2);

// calc geocalc: with options one fit of the points given; alone, the interactive calculator.
int calcGeoCalc(Tcl_Interp* interp, int argc, const char** argv);

}  // namespace vorn
