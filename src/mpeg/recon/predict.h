// Motion-compensated prediction of one block from a reference frame store, with half-sample
// interpolation. Source positions outside the plane are clamped to its edge, so no vector can
// read outside a store.
#pragma once

#include <cstdint>

#include "mpeg/recon/frame.h"

namespace vorn::mpeg {

// One plane of a frame store, seen as a frame (field -1) or as one of its fields (0 top, 1 bottom).
struct PlaneRef {
  const uint8_t* base;
  int width;
  int height;  // rows of the whole frame plane
};

struct BlockTarget {
  uint8_t* base;
  int width;
};

// Predicts a w x h block at (x, y) of the destination field dstField (or frame when -1) from the
// source field srcField at the offset (dx, dy) in half samples; average: combine with what the
// destination holds as (p + q + 1) >> 1. Blocks 16 or 8 wide go through vector kernels where the
// processor has them; predictBlockPlain is the sample-by-sample rule they must equal.
void predictBlock(const PlaneRef& src, int srcField, const BlockTarget& dst, int dstField, int w, int h,
                  int x, int y, int dx, int dy, bool average);
void predictBlockPlain(const PlaneRef& src, int srcField, const BlockTarget& dst, int dstField, int w, int h,
                       int x, int y, int dx, int dy, bool average);

// One motion of a macroblock: the frame store it reads, the field (or -1 for the frame) and the
// luminance vector in half samples.
struct Motion {
  const FrameStore* ref;
  int field;
  int dx, dy;
};

// The prediction of a macroblock's w x h luminance block at (x, y) of dstField of dst and of its
// chroma blocks, as predictBlock of each plane with the chroma vectors halved toward zero.
void predictMacroblock(const Geometry& g, const Motion& m, FrameStore& dst, int dstField, int w, int h, int x,
                       int y, bool average);
// Both motions of a bidirectional macroblock in one pass, each destination row written once: the
// same bytes as predictMacroblock of forward, then of backward averaged in.
void predictMacroblockPair(const Geometry& g, const Motion& forward, const Motion& backward, FrameStore& dst,
                           int dstField, int w, int h, int x, int y);

}  // namespace vorn::mpeg
