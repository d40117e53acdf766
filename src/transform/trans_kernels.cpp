// The per-row arithmetic of rimage trans: block sums, eigen scores and bands rebuilt from scores,
// in single precision and in the order the operations define.
#include "transform/trans_kernels.h"

#include <algorithm>

namespace vorn {

// Walks band by band over the whole row, stepping nb floats from pixel to pixel. With nb = 2,
// weights {1, 2}, offset 0 and pixels {3, 4, 5, 6}, out is {11, 17}.
[[gnu::target_clones("avx2", "default")]] void projectComponent(const Projection& p, int m,
                                                                const float* pixels, int q, float* out) {
  const int nb = p.nb;
  const float* e = p.vectors.data() + static_cast<size_t>(m) * nb;
  const float offset = p.offsets[static_cast<size_t>(m)];
  for (int j = 0; j < q; ++j) out[j] = offset;
  for (int k = 0; k < nb; ++k) {
    const float w = e[k];
    const float* x = pixels + k;
    for (int j = 0; j < q; ++j) out[j] += w * x[static_cast<size_t>(j) * nb];
  }
}

[[gnu::target_clones("avx2", "default")]] void reconstructBand(const Projection& p, const EigenSet& e, int b,
                                                               const float* scores, int q, float* out) {
  const int count = static_cast<int>(p.offsets.size());
  const float mean = e.mean[static_cast<size_t>(b)];
  for (int j = 0; j < q; ++j) out[j] = mean;
  for (int m = 0; m < count; ++m) {
    float w = p.vectors[static_cast<size_t>(m) * p.nb + b];
    // makeProjection already divided this weight by sigma, so multiplying by the variance leaves
    // the original component times sigma, which undoes the standardising. A band of variance 0
    // gets weight 0 and comes back as its mean.
    if (e.normalised) w *= e.variance[static_cast<size_t>(b)];
    const float* s = scores + static_cast<size_t>(m) * q;
    for (int j = 0; j < q; ++j) out[j] += w * s[j];
  }
}

// dx must not be 0, as it divides the span here. Both buffers hold at least one element, even for
// an empty span.
BlockSummer::BlockSummer(int span, int dx, int dy, bool average)
    : span_(span),
      dx_(dx),
      dy_(dy),
      average_(average),
      row_(static_cast<size_t>(std::max(span, 1))),
      sums_(static_cast<size_t>(std::max(span / dx, 1))) {}

// Adds to what sums already holds, so the caller clears it before the first row of a block.
// Columns past q * dx are ignored.
[[gnu::target_clones("avx2", "default")]] void addBlocks(const float* row, int q, int dx, float* sums) {
  if (dx == 1) {
    for (int j = 0; j < q; ++j) sums[j] += row[j];
    return;
  }
  for (int j = 0; j < q; ++j) {
    float s = sums[j];
    for (int x = 0; x < dx; ++x) s += row[static_cast<size_t>(j) * dx + x];
    sums[j] = s;
  }
}

void BlockSummer::sum(RAMImage* image, int line, int column, int band) {
  const int q = span_ / dx_;
  // The buffer is reused, so each call overwrites the previous result; read sums() before calling
  // again.
  std::fill(sums_.begin(), sums_.end(), 0.0f);
  for (int r = 0; r < dy_; ++r) {
    readFloatBILData(image, line + r, column, span_, band, row_.data());
    addBlocks(row_.data(), q, dx_, sums_.data());
  }
  if (average_) {
    // One factor serves every block because all are full: dx = 2 and dy = 3 give 1/6.
    const float factor = 1.0f / static_cast<float>(dx_ * dy_);
    for (int j = 0; j < q; ++j) sums_[static_cast<size_t>(j)] *= factor;
  }
}

}  // namespace vorn
