// Point storage of Polyg records shared by the region modules.
#pragma once

#include "vorn/region.h"

namespace vorn {

// Storage grows by at least this many point slots at a time.
constexpr int kPointStep = 256;

// Makes room for needed points; false when the list has no storage (allocation failed).
bool growPoints(Polyg& p, int needed);

// A coordinate held to the signed 16-bit range instead of wrapping.
short toCoordinate(int value);

// Shrinks the storage of a result list to its count.
void shrinkPoints(Polyg& p);

}  // namespace vorn
