// Reading convolution kernel text into a kernel set, and preparing the set (normalised weights,
// the row order) that the row kernels use.
#include "transform/kernel.h"

#include <cstdlib>

#include "apps/application.h"

namespace vorn {

namespace {

// Turns kernel text into a checked Kernel and then readies its weights for use. parseKernel draws
// words in a fixed order (type, width, height, weights) and raises a failure on the first one that
// does not fit. prepareKernel afterwards changes the weights in place, so it belongs once per
// kernel: a second call with feedback would add to the centre again.
constexpr std::string_view kSeparators = " \n,;";  // tabs and returns are not separators

// Holds a view and not a copy, so the text must outlive it. A run of separators counts as one.
class Tokens {
 public:
  explicit Tokens(std::string_view text) : text_(text) {}
  bool next(std::string& token) {
    const size_t begin = text_.find_first_not_of(kSeparators, at_);
    if (begin == std::string_view::npos) return false;
    // The last word has no separator after it; the search then gives npos, which is cut to the
    // text's end.
    const size_t end = std::min(text_.find_first_of(kSeparators, begin), text_.size());
    token.assign(text_.substr(begin, end - begin));
    at_ = end;
    return true;
  }

 private:
  std::string_view text_;
  size_t at_ = 0;
};

[[noreturn]] void kernelFail(const std::string& message) {
  appFail(message + "Error in parsing conv kernel.\n");
}

}  // namespace

Kernel parseKernel(std::string_view text) {
  Tokens tokens(text);
  std::string type, width, height;
  if (!tokens.next(type) || !tokens.next(width) || !tokens.next(height)) kernelFail("");
  Kernel kernel;
  if (type == "2D") {
    kernel.type = KernelType::full2D;
  } else if (type == "1Ds") {
    kernel.type = KernelType::separable;
  } else if (type == "dynamic") {
    kernel.type = KernelType::dynamic;
  } else if (type == "median") {
    kernel.type = KernelType::median;
  } else {
    kernelFail(format("Unknown kernel type: %s", type.c_str()));
  }
  // A word that is no number reads as 0 and is refused by the check below.
  kernel.nx = std::atoi(width.c_str());
  kernel.ny = std::atoi(height.c_str());
  if (kernel.nx < 1 || kernel.ny < 1) {
    kernelFail(format("Invalid kernel dimension (must be > 0) - nx:%d ny:%d\n", kernel.nx, kernel.ny));
  }
  long long count = 0;  // 64 bits: 65536 × 65536 must not wrap to an empty kernel
  // A 3 × 5 kernel needs 15 weights in full and 8 when separable. The other types keep 0, so any
  // further word is an error for them.
  if (kernel.type == KernelType::full2D) count = static_cast<long long>(kernel.nx) * kernel.ny;
  if (kernel.type == KernelType::separable) count = static_cast<long long>(kernel.nx) + kernel.ny;
  if (count > kMaxKernelWeights) kernelFail(format("Kernel size overflow: %dx%d.\n", kernel.nx, kernel.ny));
  std::string token;
  kernel.weights.reserve(static_cast<size_t>(count));
  while (static_cast<long long>(kernel.weights.size()) < count) {
    if (!tokens.next(token)) {
      kernelFail(format("Not enough kernel elements: %d (expected: %d).\n",
                        static_cast<int>(kernel.weights.size()), static_cast<int>(count)));
    }
    kernel.weights.push_back(static_cast<float>(std::atof(token.c_str())));
  }
  if (tokens.next(token)) kernelFail(format("Unexpected kernel end %s.\n", token.c_str()));
  return kernel;
}

namespace {

// Weights 1 2 1 become 0.25 0.5 0.25; a sum of 0, as for 1 0 −1, would divide by zero.
void normaliseSet(float* weights, int n) {
  float sum = 0.0f;  // formed in single precision
  for (int i = 0; i < n; ++i) sum += weights[i];
  if (sum == 0.0f) return;
  for (int i = 0; i < n; ++i) weights[i] /= sum;
}

}  // namespace

void prepareKernel(Kernel& kernel, bool normalise, bool feedback) {
  float* w = kernel.weights.data();
  if (kernel.type == KernelType::full2D) {
    if (normalise) normaliseSet(w, kernel.nx * kernel.ny);
    // Added after normalising, so the 1 is not scaled down. In a 3 × 3 kernel the centre is index
    // 4.
    if (feedback) w[(kernel.ny / 2) * kernel.nx + kernel.nx / 2] += 1.0f;
  } else if (kernel.type == KernelType::separable) {
    if (normalise) {
      normaliseSet(w, kernel.nx);
      // Column weights start right after the nx row weights, and each set gets its own sum.
      normaliseSet(w + kernel.nx, kernel.ny);
    }
    if (feedback) {
      w[kernel.nx / 2] += 1.0f;
      w[kernel.nx + kernel.ny / 2] += 1.0f;
    }
  }
}

}  // namespace vorn
