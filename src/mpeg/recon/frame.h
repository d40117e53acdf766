// Frame stores and their geometry: three planes of bytes, Y of codedWidth x codedHeight and the
// two chroma planes of chromaWidth x chromaHeight.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/large_pages.h"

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

// Memory for frame stores, in large pages where a store takes one or more: prediction reads a
// store at positions all over the frame, and across the stores of a large frame in small pages
// most of those reads miss the address translation caches.
template <class T>
using FrameAllocator = LargePageAllocator<T>;

struct FrameStore {
  // The three planes one after the other.
  std::vector<uint8_t, FrameAllocator<uint8_t>> bytes;
  std::array<size_t, 3> start{};

  // Allocates the planes, cleared, so a picture with missing slices or references shows no
  // stale memory.
  void allocate(const Geometry& g) {
    start = {0, g.planeSize(0), g.planeSize(0) + g.planeSize(1)};
    bytes.assign(start[2] + g.planeSize(2), 0);
  }
  void release() { decltype(bytes)().swap(bytes); }
  bool empty() const { return bytes.empty(); }
  uint8_t* plane(int c) { return bytes.data() + start[c]; }
  const uint8_t* plane(int c) const { return bytes.data() + start[c]; }
};

// Three plane pointers of a frame to read (the writers and the display take these).
struct FrameView {
  const uint8_t* plane[3] = {nullptr, nullptr, nullptr};
  static FrameView of(const FrameStore& f) { return {{f.plane(0), f.plane(1), f.plane(2)}}; }
};

}  // namespace vorn::mpeg
