// The four loops that apply one operator to an image: over the object's region and band pairs
// or over data ranges, with numbers or with a second image as the first operand.
#pragma once

#include <span>

#include "rimage/arith/kernels.h"
#include "rimage/ranges.h"
#include "vorn/image.h"

namespace vorn {

// numbers: at most four operands. Each loop resets the histograms of the bands it wrote and
// tells the image's clients that it changed.
void rimgMath(RAMImage* image, const Region& region, const BandPairs& pairs, const RimgOpRow& op,
              std::span<const float> numbers);
void rimgExpr(RAMImage* image, const Region& region, const BandPairs& pairs, RAMImage* operand,
              const RimgOpRow& op, std::span<const float> numbers);
void rimgMathWithROI(RAMImage* image, const DataBox& box, const RimgOpRow& op,
                     std::span<const float> numbers);
void rimgExprWithROI(RAMImage* image, const DataBox& box, RAMImage* operand, const DataBox& operandBox,
                     const RimgOpRow& op, std::span<const float> numbers);

// The 256 results of a pure operator for the byte values 0 … 255.
void tabulateByteResults(const RimgOpRow& op, const RowContext& context, float* table);

}  // namespace vorn
