// The plane sizes of a frame store, derived once from the sequence's coded and chroma sizes.
#include "mpeg/recon/frame.h"

namespace vorn::mpeg {

Geometry Geometry::of(int horizontalSize, int mbRows, int chromaFormat) {
  Geometry g;
  g.mbWidth = (horizontalSize + 15) / 16;
  g.mbHeight = mbRows;
  g.codedWidth = 16 * g.mbWidth;
  g.codedHeight = 16 * g.mbHeight;
  g.chromaFormat = chromaFormat;
  g.chromaWidth = chromaFormat == 3 ? g.codedWidth : g.codedWidth / 2;
  g.chromaHeight = chromaFormat == 1 ? g.codedHeight / 2 : g.codedHeight;
  g.blockCount = chromaFormat == 1 ? 6 : chromaFormat == 2 ? 8 : 12;
  return g;
}

}  // namespace vorn::mpeg
