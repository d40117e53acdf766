// Spatial scalability from files: lower-layer frames read from plane files and upsampled into the
// prediction of an enhancement picture.
#include "mpeg/recon/spatial.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "core/file.h"
#include "mpeg/bits/error.h"
#include "mpeg/name_pattern.h"

namespace vorn::mpeg {

namespace {

// Upper limit that checkSpatialSequence puts on both lower-layer dimensions, and so on the plane
// buffers allocated from them.
constexpr int kMaxLowerSize = 16384;

// One lower-layer plane held as packed rows, with no padding between them. Both dimensions must be
// at least 1, since the clamp range in at is otherwise empty.
struct Plane {
  int width = 0, height = 0;
  std::vector<uint8_t> data;
  // Positions outside the plane repeat its edge samples, which lets the filters ask for rows y - 2
  // or y + 2 without tests of their own.
  uint8_t at(int x, int y) const {
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    return data[static_cast<size_t>(y) * width + x];
  }
};

// Reads a file of rows of width bytes into the rows first, first + step, ... of plane; bytes
// missing at the end read as 255.
void readRows(const std::string& name, Plane& plane, int first, int step) {
  UniqueFd fd(::open(nativePath(name.c_str()).c_str(), O_RDONLY));
  if (!fd) raise("Error in open");
  // Rounds up so that a field gets its exact share of an odd height: 5 rows at step 2 give 3 rows
  // from first 0 and 2 from first 1.
  const int rows = (plane.height - first + step - 1) / step;
  std::vector<uint8_t> bytes(static_cast<size_t>(rows) * plane.width, 255);
  readAt(fd.get(), bytes.data(), bytes.size(), 0);
  for (int r = 0; r < rows; ++r) {
    std::copy_n(bytes.data() + static_cast<size_t>(r) * plane.width, plane.width,
                plane.data.data() + static_cast<size_t>(first + r * step) * plane.width);
  }
}

// Completes the missing rows of one field: plain average for a progressive picture, the
// filter of both fields for an interlaced one.
Plane completeField(const Plane& p, int parity, bool interlacedTarget) {
  // The filter reads p and writes the copy, so a rebuilt row never feeds the rows computed after
  // it.
  Plane out = p;
  for (int y = 1 - parity; y < p.height; y += 2) {
    for (int x = 0; x < p.width; ++x) {
      const int above = p.at(x, y - 1), below = p.at(x, y + 1);
      int v;
      if (!interlacedTarget) {
        v = (above + below + 1) >> 1;
      } else {
        // The weights 8, 8, 2, -1 and -1 add up to 16, hence the shift by 4. With 100 above and
        // below, 120 at the row itself and 110 two rows away on both sides, s is 1620 and the
        // result 101.
        const int s = 8 * (above + below) + 2 * p.at(x, y) - p.at(x, y - 2) - p.at(x, y + 2);
        v = s >= 0 ? (s + 8) >> 4 : (s + 7) >> 4;
        v = std::clamp(v, 0, 255);
      }
      out.data[static_cast<size_t>(y) * p.width + x] = static_cast<uint8_t>(v);
    }
  }
  return out;
}

// Resamples lower into the rows of the given parity (every row when parity < 0) of the plane
// out of width x height, in steps of 1/16 sample, positioned by the offsets.
void resample(const Plane& lower, const SequenceHeader& s, int hOffset, int vOffset, uint8_t* out, int width,
              int height, int parity) {
  std::vector<int32_t> column(static_cast<size_t>(lower.width));
  for (int y = parity < 0 ? 0 : parity; y < height; y += parity < 0 ? 1 : 2) {
    // Position in the lower plane in sixteenths of a row, in 64 bits for the product. With M 1, N
    // 2 and no offset, y = 3 gives 24: row 1 and a fraction of 8, halfway to row 2. Rows before
    // the offset take row 0.
    const int64_t py = static_cast<int64_t>(std::max(0, y - vOffset)) * s.verticalM * 16 / s.verticalN;
    const int ly = static_cast<int>(py >> 4), fy = static_cast<int>(py & 15);
    // The vertical blend is done once per output row and left scaled by 16; the horizontal blend
    // scales by 16 again, which the rounded shift by 8 removes.
    for (int x = 0; x < lower.width; ++x) column[x] = (16 - fy) * lower.at(x, ly) + fy * lower.at(x, ly + 1);
    for (int x = 0; x < width; ++x) {
      const int64_t px = static_cast<int64_t>(std::max(0, x - hOffset)) * s.horizontalM * 16 / s.horizontalN;
      // column is indexed directly, without the clamping of at, so both neighbours are limited to
      // the last sample here.
      const int lx = std::clamp(static_cast<int>(px >> 4), 0, lower.width - 1);
      const int fx = static_cast<int>(px & 15);
      const int lx1 = std::min(lx + 1, lower.width - 1);
      const int v = (16 - fx) * column[lx] + fx * column[lx1];
      out[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>(std::clamp((v + 128) >> 8, 0, 255));
    }
  }
}

}  // namespace

// Returns an empty string when the sequence is usable. The ratio tests matter because resample
// divides by horizontalN and verticalN; spatialPrediction does not repeat them.
std::string checkSpatialSequence(const SequenceHeader& s) {
  const bool ok = s.lowerWidth > 0 && s.lowerHeight > 0 && s.lowerWidth <= kMaxLowerSize &&
                  s.lowerHeight <= kMaxLowerSize && s.horizontalM > 0 && s.horizontalN > 0 &&
                  s.verticalM > 0 && s.verticalN > 0;
  return ok ? std::string() : std::string("unsupported scalability mode\n");
}

void spatialPrediction(const SpatialInput& in, FrameStore& out) {
  static const char* const kExtensions[3] = {".Y", ".U", ".V"};
  const SequenceHeader& s = in.sequence;
  const PictureHeader& p = in.picture;
  const bool lowerInterlaced = !p.lowerProgressiveFrame;
  for (int c = 0; c < 3; ++c) {
    Plane lower;
    // A lower layer one sample wide would halve to 0, so chroma keeps at least one column, and
    // likewise one row.
    lower.width = c == 0 ? s.lowerWidth : std::max(1, s.lowerWidth / 2);
    lower.height = c == 0 ? s.lowerHeight : std::max(1, s.lowerHeight / 2);
    lower.data.assign(static_cast<size_t>(lower.width) * lower.height, 255);
    if (in.frameStore || !lowerInterlaced) {
      const char letter = 'f';
      readRows(expandPattern(in.pattern, in.trueFrameNumber, letter) + kExtensions[c], lower, 0, 1);
    } else {
      readRows(expandPattern(in.pattern, in.trueFrameNumber, 'a') + kExtensions[c], lower, 0, 2);
      readRows(expandPattern(in.pattern, in.trueFrameNumber, 'b') + kExtensions[c], lower, 1, 2);
    }
    const int width = in.geometry.planeWidth(c), height = in.geometry.planeHeight(c);
    const int hOffset = c == 0 ? p.lowerHorizontalOffset : p.lowerHorizontalOffset / 2;
    const int vOffset = c == 0 ? p.lowerVerticalOffset : p.lowerVerticalOffset / 2;
    const bool interlacedPicture = !p.progressiveFrame;
    if (!lowerInterlaced) {
      resample(lower, s, hOffset, vOffset, out.plane(c), width, height, -1);
    } else if (!interlacedPicture) {
      resample(completeField(lower, p.lowerFieldSelect, false), s, hOffset, vOffset, out.plane(c), width,
               height, -1);
    } else {
      // Each pass keeps one lower field, rebuilds the other's rows around it and writes only
      // output rows of the same parity, so the two passes together fill the plane.
      for (int parity = 0; parity < 2; ++parity) {
        resample(completeField(lower, parity, true), s, hOffset, vOffset, out.plane(c), width, height,
                 parity);
      }
    }
  }
}

}  // namespace vorn::mpeg
