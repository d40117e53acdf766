#include "transform/rotate_kernels.h"

#include <cstring>

namespace vorn {

namespace {

// Rows go in bands short enough that the cache lines of one band stay near while every column
// of it is gathered.
constexpr int kBand = 16;

// Samples move as Size bytes (a fixed-size copy is one load and one store).
template <size_t Size>
[[gnu::always_inline]] inline void turnBody(const unsigned char* __restrict strip, size_t stride, int rows,
                                            int first, int count, bool reversed,
                                            unsigned char* __restrict out) {
  for (int r0 = 0; r0 < rows; r0 += kBand) {
    const int r1 = r0 + kBand < rows ? r0 + kBand : rows;
    for (int i = 0; i < count; ++i) {
      const unsigned char* in = strip + (static_cast<size_t>(first) + i) * Size;
      unsigned char* row = out + static_cast<size_t>(i) * rows * Size;
      for (int r = r0; r < r1; ++r) {
        const int at = reversed ? rows - 1 - r : r;
        std::memcpy(row + static_cast<size_t>(at) * Size, in + static_cast<size_t>(r) * stride * Size, Size);
      }
    }
  }
}

#define VORN_TURN_KERNEL(Size)                                                                             \
  [[gnu::target_clones("avx2", "default")]] void turn##Size(const unsigned char* strip, size_t stride,     \
                                                            int rows, int first, int count, bool reversed, \
                                                            unsigned char* out) {                          \
    turnBody<Size>(strip, stride, rows, first, count, reversed, out);                                      \
  }

VORN_TURN_KERNEL(1)
VORN_TURN_KERNEL(2)
VORN_TURN_KERNEL(4)
VORN_TURN_KERNEL(8)
#undef VORN_TURN_KERNEL

}  // namespace

void turnColumns(const void* strip, size_t stride, int rows, int first, int count, size_t size, bool reversed,
                 void* out) {
  const auto* in = static_cast<const unsigned char*>(strip);
  auto* to = static_cast<unsigned char*>(out);
  switch (size) {
    case 1:
      return turn1(in, stride, rows, first, count, reversed, to);
    case 2:
      return turn2(in, stride, rows, first, count, reversed, to);
    case 4:
      return turn4(in, stride, rows, first, count, reversed, to);
    case 8:
      return turn8(in, stride, rows, first, count, reversed, to);
    default:
      break;
  }
  for (int i = 0; i < count; ++i) {
    for (int r = 0; r < rows; ++r) {
      const int at = reversed ? rows - 1 - r : r;
      std::memcpy(to + (static_cast<size_t>(i) * rows + at) * size,
                  in + (static_cast<size_t>(r) * stride + first + i) * size, size);
    }
  }
}

}  // namespace vorn
