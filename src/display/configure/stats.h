// Display statistics: one band's values, or one colour component of an image's palette weighted by
// how many pixels use each entry, in the fixed shape the lookup tables and queries read.
#pragma once

#include "display/master.h"

extern "C" {

typedef struct GimgStats {
  double mean;
  double std;
  double min;
  double max;
  double count;
  int binCount;
  int bins[256];
} GimgStats;

[[gnu::visibility("default")]] int GimgCalcStats(GimgMaster* master, Hist* hists, int index,
                                                 GimgStats* stats);
[[gnu::visibility("default")]] int GimgCalcStats0(RAMImage* image, int index, GimgStats* stats);
[[gnu::visibility("default")]] int GimgCalcStats1(GimgMaster* master, RAMImage* image, int index,
                                                  GimgStats* stats);
[[gnu::visibility("default")]] int getGimgIndiceStats(GimgMaster* master, RAMImage* image, int band,
                                                      int component, const unsigned char* entryMap,
                                                      GimgStats* stats);
[[gnu::visibility("default")]] int getGimgStats(void* ignored, RAMImage* image, int band, GimgStats* stats);
[[gnu::visibility("default")]] const unsigned char* getRGBIndex(int n, const unsigned char (*palette)[3],
                                                                int component, unsigned char* destination,
                                                                const unsigned char* source);
}
