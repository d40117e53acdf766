/*
 * Helpers for queries: text appending, the check for a shown image, and the steps from a view
 * point to image indices and from the layer to a band.
 */
#include <cstdarg>
#include <cstdio>

#include "core/failure.h"
#include "display/query/coords.h"
#include "display/query/query.h"

namespace vorn {

void appendf(std::string& out, const char* format, ...) {
  char buffer[256];
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  // This pass uses up args, so a second pass for long text needs the copy.
  const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (n < 0) {
    va_end(again);
    return;
  }
  if (n < static_cast<int>(sizeof buffer)) {
    out.append(buffer, static_cast<size_t>(n));
  } else {
    const size_t at = out.size();
    // The extra byte holds vsnprintf's terminator and is cut off again below.
    out.resize(at + static_cast<size_t>(n) + 1);
    std::vsnprintf(out.data() + at, static_cast<size_t>(n) + 1, format, again);
    out.resize(at + static_cast<size_t>(n));
  }
  va_end(again);
}

RAMImage* queryImage(GimgMaster* m) {
  if (m->image == nullptr) fail("Image not configured");
  return m->image;
}

void queryPoint(GimgMaster* m, const char* x, const char* y, int* column, int* row) {
  int c = 0, r = 0;
  gimgCoordinate(m, x, y, &c, &r);
  // The map reads below count on fail not returning.
  if (c < 0 || c >= m->columnPort.count || m->columnPort.map == nullptr) fail("Undefined column ");
  if (r < 0 || r >= m->rowPort.count || m->rowPort.map == nullptr) fail("Undefined row");
  *column = m->columnPort.map[c];
  *row = m->rowPort.map[r];
}

int indexBand(const GimgMaster* m, const RAMImage* image) {
  const int bands = image->imageHead.bands > 0 ? image->imageHead.bands : 1;
  // layerBand counts from 1 and wraps: 5 with three bands gives band 1.
  const int b = m->layerBand >= 1 ? m->layerBand - 1 : 0;
  return b % bands;
}

}  // namespace vorn
