// What the gtop modes share: line caches, sampling at computed positions, offset rows.
#include <cmath>

#include "transform/gtop.h"

namespace vorn {

bool cacheWholeImage(RAMImage* image) {
  if (image == nullptr || image->fd < 0) return true;
  for (int rows = image->imageHead.rows; rows > 0; rows -= 32) {
    if (setRAMImageBuf(image, rows) > 0) return true;
  }
  return false;
}

BandPlanes::BandPlanes(RAMImage* image, const std::vector<int>& bands)
    : rows_(image->imageHead.rows), columns_(image->imageHead.columns) {
  for (const int b : bands) {
    std::vector<float> plane(static_cast<size_t>(rows_) * columns_);
    for (int r = 0; r < rows_; ++r)
      getFloatBILData(image, r, 0, columns_, b, plane.data() + static_cast<size_t>(r) * columns_);
    planes_.push_back(std::move(plane));
  }
}

float BandPlanes::at(int b, int row, int column) const {
  if (row < 0 || row >= rows_ || column < 0 || column >= columns_) return 0;
  return planes_[b][static_cast<size_t>(row) * columns_ + column];
}

void BandPlanes::nearest(double x, double y, float* out) const {
  // The position is tested before it is rounded: a point up to half a pixel outside the picture
  // would otherwise take the edge sample.
  const bool inside = x >= 0 && x <= columns_ - 1 && y >= 0 && y <= rows_ - 1;  // false for NaN
  const double c = inside ? std::trunc(x + 0.5) : 0, r = inside ? std::trunc(y + 0.5) : 0;
  for (size_t b = 0; b < planes_.size(); ++b) {
    out[b] = inside ? planes_[b][static_cast<size_t>(r) * columns_ + static_cast<size_t>(c)] : 0.0f;
  }
}

void writeOffsetRow(const GtopRun& run, int i, const float* row) {
  RAMImage* out = run.output.get();
  const double target = std::trunc(i + static_cast<double>(run.offy) + 0.5);
  if (!(target >= 0 && target < out->imageHead.rows)) return;
  const int columns = run.outColumns;
  const double shift = std::trunc(static_cast<double>(run.offx) + 0.5);
  if (!(shift > -columns && shift < columns)) return;  // the whole row falls outside (or NaN)
  const int o = static_cast<int>(shift);
  const int n = pairCount(run);
  int* bands = const_cast<int*>(run.outBands.data());
  if (o >= 0) {
    if (columns - o > 0) writeFloatBIPData(out, static_cast<int>(target), o, columns - o, n, bands, row);
  } else if (columns + o > 0) {
    writeFloatBIPData(out, static_cast<int>(target), 0, columns + o, n, bands,
                      row + static_cast<size_t>(-o) * n);
  }
}

}  // namespace vorn
