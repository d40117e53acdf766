// The calc subcommands of orientation geometry: r2d, d2r, fplane, xyzRotate, refImgCoord. Each
// takes the whole argument vector, "calc" and the subcommand word included.
#pragma once

#include <tcl.h>

namespace vorn {

int calcRad2Degree(Tcl_Interp* interp, int argc, const char** argv);
int calcDegree2Rad(Tcl_Interp* interp, int argc, const char** argv);
int calcFplane(Tcl_Interp* interp, int argc, const char** argv);
int calcXyzRotate(Tcl_Interp* interp, int argc, const char** argv);
int calcRefImgCoord(Tcl_Interp* interp, int argc, const char** argv);

}  // namespace vorn
