// Picture substitution: a reference frame replaced by one read from files before the picture that
// uses it is decoded.
#include "mpeg/recon/substitute.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "core/file.h"
#include "mpeg/bits/error.h"
#include "mpeg/headers/headers.h"
#include "mpeg/name_pattern.h"

namespace vorn::mpeg {

namespace {

std::string format(const char* fmt, long long a, long long b, const std::string& s) {
  char text[96];
  std::snprintf(text, sizeof text, fmt, a, b);
  return std::string(text) + s;
}

// Frame n starts at n times the size of one whole frame, with its three planes stored one after
// another. With a luma plane of 101376 bytes and chroma format 1 a frame takes 152064 bytes, so
// frame 2 starts at byte 304128.
bool readBigPicture(const SubstitutionInput& in, int n, FrameStore& out) {
  const Geometry& g = in.geometry;
  UniqueFd fd(::open(nativePath(in.pattern.c_str()).c_str(), O_RDONLY));
  if (!fd) {
    sayError("Couldn't open " + in.pattern + "\n");
    return false;
  }
  const int64_t luma = static_cast<int64_t>(g.planeSize(0));
  int64_t frameSize = luma;
  switch (g.chromaFormat) {
    case 1:
      frameSize = luma * 3 / 2;
      break;
    case 2:
      frameSize = luma * 2;
      break;
    case 3:
      frameSize = luma * 3;
      break;
    default: {
      char text[64];
      std::snprintf(text, sizeof text, "ERROR: chroma_format (%d) not recognized\n", g.chromaFormat);
      sayError(text);
    }
  }
  int64_t at = static_cast<int64_t>(n) * frameSize;
  // A negative frame number gives a negative offset and fails here before any read. In the loop
  // only a negative result from readAt is a failure; a short count goes on to the next plane.
  bool ok = at >= 0;
  for (int c = 0; c < 3 && ok; ++c) {
    ok = readAt(fd.get(), out.plane(c), g.planeSize(c), at) >= 0;
    at += static_cast<int64_t>(g.planeSize(c));
  }
  return ok;
}

// A file that cannot be opened ends the read with false, but planes read before it stay in out. A
// short file is only reported and still counts as success.
bool readPlaneFiles(const SubstitutionInput& in, int n, FrameStore& out) {
  static const char* const kExtensions[3] = {".Y", ".U", ".V"};
  const std::string stem = expandPattern(in.pattern, n);
  for (int c = 0; c < 3; ++c) {
    const std::string name = stem + kExtensions[c];
    UniqueFd fd(::open(nativePath(name.c_str()).c_str(), O_RDONLY));
    if (!fd) {
      say("ERROR: unable to open reference filename (" + name + ")\n");
      return false;
    }
    const size_t want = in.geometry.planeSize(c);
    const ssize_t got = readAt(fd.get(), out.plane(c), want, 0);
    if (got < static_cast<ssize_t>(want)) {
      char text[96];
      std::snprintf(text, sizeof text, "was able to read only %lld bytes of %lld of file ",
                    static_cast<long long>(got < 0 ? 0 : got), static_cast<long long>(want));
      say(text + name + "\n");
    }
  }
  return true;
}

// Reads frame n into a store of the frame's size and copies it into target, every row or only
// the rows of one parity.
void substitute(const SubstitutionInput& in, int n, FrameStore& target, int parity) {
  if (n < 0) say(format("ERROR: framenum (%lld) is less than zero\n", n, 0, ""));
  FrameStore frame;
  frame.allocate(in.geometry);
  // Starting from a copy of target means that bytes no file supplies keep the old picture, since
  // the copy back below runs even when the read failed.
  frame.bytes = target.bytes;
  const bool ok = in.bigPicture ? readBigPicture(in, n, frame) : readPlaneFiles(in, n, frame);
  if (!ok) say("was unable to substitute frame\n");
  if (parity < 0) {
    target.bytes = frame.bytes;
    return;
  }
  for (int c = 0; c < 3; ++c) {
    const int w = in.geometry.planeWidth(c), h = in.geometry.planeHeight(c);
    for (int row = parity; row < h; row += 2) {
      std::memcpy(target.plane(c) + static_cast<size_t>(row) * w,
                  frame.plane(c) + static_cast<size_t>(row) * w, w);
    }
  }
}

}  // namespace

void substituteFrames(const SubstitutionInput& in, SubstitutionState& s, FrameStore& current,
                      FrameStore& forward, FrameStore& backward) {
  const bool field = in.structure != kFramePicture;
  if (in.sequenceFrame != 0 || in.secondField) {
    if (field && in.secondField) {
      if (in.codingType == kPType) {
        const int n = s.previousType == kIType
                          ? in.bitstreamFrame
                          : in.temporalReference + in.bitstreamFrame - s.lastAnchorReference - 1;
        // The first field of the frame being decoded: the parity opposite to this picture's.
        const int firstParity = in.structure == kBottomField ? 0 : 1;
        substitute(in, n, current, firstParity);
      }
    } else if (in.codingType == kPType) {
      // A P frame or first field predicts from the frame before it in bitstream order, so
      // bitstream frame 4 loads file frame 3 into the whole forward store.
      substitute(in, in.bitstreamFrame - 1, forward, -1);
    } else if (in.codingType == kBType && !s.previousWasB) {
      // Only the first B picture after an anchor gets here; later ones find backward already
      // replaced. With last reference 3, bitstream frame 2 and temporal reference 1 the number is
      // 3 + 2 - 1 - 1 = 3.
      substitute(in, s.lastReference + in.bitstreamFrame - in.temporalReference - 1, backward, -1);
    }
  }
  if (!field || !in.secondField) {
    s.lastReference = in.temporalReference;
    s.lastFrame = in.bitstreamFrame;
  }
  // For field pictures the anchor moves on only at the second field. Moved at the first, it would
  // already hold the current frame's own reference when the second field's number is computed
  // above.
  if (in.codingType != kBType && (!field || in.secondField)) {
    s.lastAnchorReference = in.temporalReference;
    s.lastAnchorFrame = in.bitstreamFrame;
  }
  s.previousType = in.codingType;
  s.previousWasB = in.codingType == kBType;
}

}  // namespace vorn::mpeg
