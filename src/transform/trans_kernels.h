// The arithmetic of rimage trans per output row: block sums over dx × dy input samples, scores
// on eigen vectors and bands rebuilt from scores, all summed in single precision in the order
// the operations define.
#pragma once

#include <vector>

#include "transform/eigen_file.h"
#include "vorn/image.h"

namespace vorn {

struct Projection {
  int nb = 0;                  // bands of each pixel
  std::vector<float> vectors;  // one vector of nb components per selected pair
  std::vector<float> offsets;  // one per selected pair
};

// out[j] = offset_m + Σk e_m[k]·x_jk for the q pixels of nb interleaved values.
void projectComponent(const Projection& p, int m, const float* pixels, int q, float* out);
// out[j] = μb + Σm w_m·s_m(j) over every selected pair, scores q per pair.
void reconstructBand(const Projection& p, const EigenSet& e, int b, const float* scores, int q, float* out);

class BlockSummer {
 public:
  BlockSummer(int span, int dx, int dy, bool average);
  // Sums the dy rows from line of one band (palette components as the readers give them).
  void sum(RAMImage* image, int line, int column, int band);
  const float* sums() const { return sums_.data(); }

 private:
  int span_, dx_, dy_;
  bool average_;
  std::vector<float> row_, sums_;
};

// The block sums of one row into sums (q = span / dx entries), added in reading order.
void addBlocks(const float* row, int q, int dx, float* sums);

}  // namespace vorn
