// The fill and write-back of each generic layout, chosen by the image's format record.
#pragma once

#include "store/record.h"

namespace vorn {

// True when the image's samples are reversed between file and cache.
bool swapsSamples(const RAMImage* image);

void fillBandLines(RAMImage* image, int line, int band, int slot, bool read);
void writeBandLines(RAMImage* image, int slot);
// Without read, the slot is about to be written whole and nothing is read.
void fillRows(RAMImage* image, int line, int slot, bool read);
void writeRows(RAMImage* image, int slot);
void fillBlock(RAMImage* image, int line, int slot, bool read);

}  // namespace vorn
