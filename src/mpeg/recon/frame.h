// Frame stores and their geometry: three planes of bytes, Y of codedWidth x codedHeight and the
// two chroma planes of chromaWidth x chromaHeight.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vorn::mpeg {

struct Geometry {
  int mbWidth = 0, mbHeight = 0;
  int codedWidth = 0, codedHeight = 0;
  int chromaWidth = 0, chromaHeight = 0;
  int chromaFormat = 1;  // 1 4:2:0, 2 4:2:2, 3 4:4:4
  int blockCount = 6;

  static Geometry of(int horizontalSize, int mbRows, int chromaFormat);
  int planeWidth(int c) const { return c == 0 ? codedWidth : chromaWidth; }
  int planeHeight(int c) const { return c == 0 ? codedHeight : chromaHeight; }
  size_t planeSize(int c) const {
    return static_cast<size_t>(planeWidth(c)) * static_cast<size_t>(planeHeight(c));
  }
};

struct FrameStore {
  std::array<std::vector<uint8_t>, 3> planes;

  // Allocates the planes, cleared, so a picture with missing slices or references shows no
  // stale memory.
  void allocate(const Geometry& g) {
    for (int c = 0; c < 3; ++c) planes[c].assign(g.planeSize(c), 0);
  }
  void release() {
    for (auto& p : planes) std::vector<uint8_t>().swap(p);
  }
  bool empty() const { return planes[0].empty(); }
  uint8_t* plane(int c) { return planes[c].data(); }
  const uint8_t* plane(int c) const { return planes[c].data(); }
};

// Three plane pointers of a frame to read (the writers and the display take these).
struct FrameView {
  const uint8_t* plane[3] = {nullptr, nullptr, nullptr};
  static FrameView of(const FrameStore& f) { return {{f.plane(0), f.plane(1), f.plane(2)}}; }
};

}  // namespace vorn::mpeg
