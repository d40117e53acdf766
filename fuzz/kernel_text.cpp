// Convolution kernel texts: parsed, then prepared as a run would.
#include <cstdint>
#include <exception>

#include "common.h"
#include "transform/kernel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    vorn::Kernel kernel = vorn::parseKernel(vorn::fuzz::textOf(data, size));
    vorn::prepareKernel(kernel, true, true);
  } catch (const std::exception&) {
    // The parser's message.
  }
  return 0;
}
