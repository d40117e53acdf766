// Transfer functions and lookup tables: per shown band a display range from its statistics, a
// transfer function over it with gamma, contrast and brightness, fitted to the grey ramp or colour
// cube in use, and the packing tables that fold several bands into one 8-bit code.
#pragma once

#include "display/master.h"

extern "C" {

[[gnu::visibility("default")]] int GimgCreateLookup(GimgMaster* master, int func, float std);
[[gnu::visibility("default")]] int createLookup24(GimgMaster* master, int func, float std);
[[gnu::visibility("default")]] int createLookup8(GimgMaster* master, int func, float std);
[[gnu::visibility("default")]] int createLookup24_bak(GimgMaster* master, int func, float std);
[[gnu::visibility("default")]] int createLookup24_bak1(GimgMaster* master, int func, float std);
[[gnu::visibility("default")]] void GimgCreateTrans(GimgMaster* master, int func, float std);
[[gnu::visibility("default")]] int createFunction(GimgMaster* master, int func, float std, int band,
                                                  float gamma, unsigned char* table, int n, int outLow,
                                                  int outHigh, double* low, double* high,
                                                  const unsigned char* indexMap);
[[gnu::visibility("default")]] int GimgParsePalette(const char* text, int* greys, int* red, int* green,
                                                    int* blue);
}

namespace vorn {

// Function codes of -func and range codes of -range.
enum { kFuncUnknown = 0, kFuncNone = 1, kFuncLinear = 2, kFuncHists = 3, kFuncHistEq = 4 };
enum { kRangeUnknown = 0, kRangeMean = 1, kRangeDetail = 2 };

// True when a band the tables are built from has no valid statistics yet.
bool histogramsStale(const GimgMaster* master);

}  // namespace vorn
