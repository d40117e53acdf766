// Convolution kernels as text: a type word, the width and height, then the weights, separated
// by blanks, newlines, commas and semicolons.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vorn {

enum class KernelType { full2D, separable, dynamic, median };

struct Kernel {
  KernelType type = KernelType::full2D;
  int nx = 1;
  int ny = 1;
  // full2D: nx·ny weights, row-major from the top left; separable: nx row weights, then ny
  // column weights; none for dynamic and median.
  std::vector<float> weights;
};

constexpr int kMaxKernelWeights = 512;

// Parses kernel text; throws AppFailure with the parser's message followed by
// "Error in parsing conv kernel.\n".
Kernel parseKernel(std::string_view text);

// Normalises each weight set by its own sum (a sum of exactly 0 leaves it) and, with feedback,
// adds 1 at the centre, as the run applies them before the first row.
void prepareKernel(Kernel& kernel, bool normalise, bool feedback);

}  // namespace vorn
