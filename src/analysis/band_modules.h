// The per-pixel functions of the band arithmetic modules, each over one row of pixels whose
// listed input bands are interleaved (nIn values a pixel).
#pragma once

#include <span>
#include <vector>
#include "vorn/analysis.h"

namespace vorn {

enum BandModule : int { kDratio, kRatio, kNratio, kStretch, kDev, kLinear, kAvg, kNorm, kModuleCount };

struct ModuleRow {
  std::span<const float> in;   // columns × nIn
  std::span<float> out;        // columns × nOut
  std::span<const float> ref;  // norm: columns × nRef reference values
  int columns = 0, nIn = 0, nRef = 0, row = 0;
};

// Writes the module's output values of one row.
void runModule(int module, std::span<const float> params, const ModuleRow& r);

}  // namespace vorn
