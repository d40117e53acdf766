// Transfer functions and lookup tables: per shown band a display range from its statistics, a
// transfer function over it with gamma, contrast and brightness, fitted to the grey ramp or colour
// cube in use, and the packing tables that fold several bands into one 8-bit code.
#pragma once

#include "display/master.h"

namespace vorn {

// Function codes of -func and range codes of -range.
enum { kFuncUnknown = 0, kFuncNone = 1, kFuncLinear = 2, kFuncHists = 3, kFuncHistEq = 4 };
enum { kRangeUnknown = 0, kRangeMean = 1, kRangeDetail = 2 };

// True when a band the tables are built from has no valid statistics yet.
bool histogramsStale(const GimgMaster* master);

}  // namespace vorn
