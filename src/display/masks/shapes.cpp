// Shape descriptions (rectangle, polygon, oval) into polygon rings, and rings into X regions.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/command.h"
#include "display/masks/maskcmd.h"
#include "display/masks/masks.h"

namespace vorn {
namespace {

constexpr double kShortLow = -32768, kShortHigh = 32767;

// The limits are inclusive, and NaN and infinities are refused, so a value that passes can be
// rounded into a 16-bit vertex.
bool inShortRange(double v) {
  return std::isfinite(v) && v >= kShortLow && v <= kShortHigh;
}

// Returns null so that a parser can report and leave in one statement; without an interpreter the
// failure is silent.
Polyg* failShape(Tcl_Interp* interp, const char* message) {
  if (interp != nullptr) setResult(interp, message);
  return nullptr;
}

// Needs four leading numbers and ignores text after them. On failure box may be partly filled, so
// callers read it only after true.
bool readBox(const char* text, double box[4]) {
  float v[4];
  if (text == nullptr || std::sscanf(text, "%f %f %f %f", &v[0], &v[1], &v[2], &v[3]) != 4) return false;
  for (int i = 0; i < 4; ++i) {
    if (!inShortRange(v[i])) return false;
    box[i] = v[i];
  }
  return true;
}

int shortRound(double v) {
  return roundHalfAway(v);
}

}  // namespace
}  // namespace vorn

using namespace vorn;

extern "C" {

// Walks the corners in the order given, without sorting them and without repeating the first one
// at the end.
Polyg* rectToPolyg(float x0, float y0, float x1, float y1) {
  Polyg* ring = polygCreate(0);
  if (ring == nullptr) return nullptr;
  polygAddPt(ring, shortRound(x0), shortRound(y0));
  polygAddPt(ring, shortRound(x0), shortRound(y1));
  polygAddPt(ring, shortRound(x1), shortRound(y1));
  polygAddPt(ring, shortRound(x1), shortRound(y0));
  return ring;
}

Polyg* parsePolygFromRect(Tcl_Interp* interp, const char* text) {
  double box[4];
  if (!readBox(text, box)) return failShape(interp, "Error in parsing rectangle.\n");
  return rectToPolyg(float(box[0]), float(box[1]), float(box[2]), float(box[3]));
}

// minimum counts numbers, not vertices: 6 asks for at least three x y pairs.
Polyg* parsePolygFromPl(Tcl_Interp* interp, int minimum, const char* text) {
  int count = 0;
  const char** elements = nullptr;
  if (text == nullptr || Tcl_SplitList(interp, text, &count, &elements) != TCL_OK || count < minimum ||
      count % 2 != 0) {
    // The count checks can fail after a successful split, and the element array then still has to
    // be freed.
    if (elements != nullptr) ckfree(elements);
    return failShape(interp, "Error in parsing polygon.\n");
  }
  Polyg* ring = polygCreate(0);
  for (int i = 0; ring != nullptr && i < count; i += 2) {
    double x, y;
    // The null interpreter keeps Tcl's own number message out; the general polygon message is set
    // below instead.
    if (Tcl_GetDouble(nullptr, elements[i], &x) != TCL_OK ||
        Tcl_GetDouble(nullptr, elements[i + 1], &y) != TCL_OK || !inShortRange(x) || !inShortRange(y)) {
      polygDelete(ring);
      ckfree(elements);
      return failShape(interp, "Error in parsing polygon.\n");
    }
    polygAddPt(ring, shortRound(x), shortRound(y));
  }
  ckfree(elements);
  return ring;
}

// Traces the outline one pixel at a time along the longer axis, out on one side and back on the
// other. For "0 0 10 6", L = 0, R = 9, T = 0 and B = 5, so columns 0 to 8 give the upper half and
// 9 down to 1 the lower half: 18 vertices.
Polyg* parsePolygFromOv(Tcl_Interp* interp, const char* text) {
  double box[4];
  if (!readBox(text, box)) return failShape(interp, "Error in parsing oval.\n");
  double x0 = std::min(box[0], box[2]), x1 = std::max(box[0], box[2]);
  double y0 = std::min(box[1], box[3]), y1 = std::max(box[1], box[3]);
  // The right and bottom edges are exclusive, so the last pixel lies one before the rounded edge.
  const int L = shortRound(x0), T = shortRound(y0), R = shortRound(x1) - 1, B = shortRound(y1) - 1;
  const int nx = 2 * (R - L), ny = 2 * (B - T);
  // Spans of at most one pixel step both ways become a rectangle. Past this test the longer axis
  // has a span of at least 2, so the half-axis used as divisor below is at least 1.
  if (nx <= 3 && ny <= 3) return rectToPolyg(float(x0), float(y0), float(x1), float(y1));
  const float a = (R - L) / 2.0f, b = (B - T) / 2.0f, cx = (R + L) / 2.0f, cy = (B + T) / 2.0f;
  Polyg* ring = polygCreate(0);
  if (ring == nullptr) return failShape(interp, "Error in parsing oval.\n");
  auto root = [](float s) { return s < 0 ? -1.0f : std::sqrt(s); };
  if (nx > ny) {
    for (int x = L; x < R; ++x) {
      const float s = 1 - ((x - cx) / a) * ((x - cx) / a);
      // At the end columns rounding can push s just below zero; the vertex then falls on the
      // centre line instead of reaching a square root of a negative number. In the example above,
      // x = 0 gives s = 0 and y = 2.5, rounded to 3.
      polygAddPt(ring, x, s < 0 ? shortRound(cy) : shortRound(cy - b * root(s)));
    }
    for (int x = R; x > L; --x) {
      const float s = 1 - ((x - cx) / a) * ((x - cx) / a);
      polygAddPt(ring, x, s < 0 ? shortRound(cy) : shortRound(cy + b * root(s)));
    }
  } else {
    // Tall and square ovals step by rows, since stepping by columns would leave long jumps on the
    // steep sides.
    for (int y = T; y < B; ++y) {
      const float s = 1 - ((y - cy) / b) * ((y - cy) / b);
      polygAddPt(ring, s < 0 ? shortRound(cx) : shortRound(cx - a * root(s)), y);
    }
    for (int y = B; y > T; --y) {
      const float s = 1 - ((y - cy) / b) * ((y - cy) / b);
      polygAddPt(ring, s < 0 ? shortRound(cx) : shortRound(cx + a * root(s)), y);
    }
  }
  return ring;
}

static Polyg* parseShape(Tcl_Interp* interp, const char* type, const char* text) {
  if (std::strcmp(type, "rc") == 0) return parsePolygFromRect(interp, text);
  if (std::strcmp(type, "pl") == 0) return parsePolygFromPl(interp, 6, text);
  if (std::strcmp(type, "ov") == 0) return parsePolygFromOv(interp, text);
  if (interp != nullptr) {
    setResult(interp, "Unknown obj type: ");
    appendResult(interp, type);
  }
  return nullptr;
}

// Reads just the first two words, even when n is larger; parseSegFromObj relies on this and
// advances by two.
Polyg* parseObj(Tcl_Interp* interp, int n, const char** words) {
  if (n < 2) return failShape(interp, "error in parsing obj.\n");
  return parseShape(interp, words[0], words[1]);
}

// Reads type and text pairs. Each new ring goes to the front, so the chain runs in reverse order
// of the words. One bad pair discards the whole chain, and n = 0 gives null without a message.
Polyg* parsePolygFromObj(Tcl_Interp* interp, int n, const char** words) {
  Polyg* chain = nullptr;
  for (int i = 0; i < n; i += 2) {
    const char* type = words[i];
    const bool known =
        std::strcmp(type, "rc") == 0 || std::strcmp(type, "pl") == 0 || std::strcmp(type, "ov") == 0;
    Polyg* ring = i + 1 < n ? parseShape(interp, type, words[i + 1]) : nullptr;
    // A last type word without its text never reaches parseShape, so its message has to be set
    // here.
    if (ring == nullptr && i + 1 >= n && interp != nullptr) {
      if (!known) {
        setResult(interp, "Unknown obj type: ");
        appendResult(interp, type);
      } else {
        setResult(interp, std::strcmp(type, "rc") == 0   ? "Error in parsing rectangle.\n"
                          : std::strcmp(type, "pl") == 0 ? "Error in parsing polygon.\n"
                                                         : "Error in parsing oval.\n");
      }
    }
    if (ring == nullptr) {
      polygDelete(chain);
      return nullptr;
    }
    ring->next = chain;
    chain = ring;
  }
  return chain;
}

// Combines shapes strictly from left to right, starting from a copy of start, which stays
// untouched. An operator holds until the next one and the first is "set": A or B and C means (A or
// B) and C, while A B without operators leaves only B. Failure sets err and returns null; the
// caller owns the result.
Polyg* parseSegFromObj(Tcl_Interp* interp, const Polyg* start, int n, const char** words, int* err) {
  *err = 0;
  Polyg* result = start != nullptr ? polygCopy(start) : polygCreate(0);
  // "current" returns the starting segments unchanged and is accepted as the first word only when
  // it stands alone.
  if (n > 0 && std::strcmp(words[0], "current") == 0) {
    if (n > 1) {
      polygDelete(result);
      *err = 1;
      if (interp != nullptr) setResult(interp, "Syntax error.\n");
      return nullptr;
    }
    return result;
  }
  int op = 0;
  for (int i = 0; i < n;) {
    const char* word = words[i];
    if (std::strcmp(word, "set") == 0 || std::strcmp(word, "or") == 0 || std::strcmp(word, "and") == 0 ||
        std::strcmp(word, "xor") == 0) {
      op = word[0] == 's' ? 0 : word[0] == 'o' ? 1 : word[0] == 'a' ? 2 : 3;
      ++i;
      continue;
    }
    Polyg* ring = parseObj(interp, n - i, words + i);
    if (ring == nullptr) {
      polygDelete(result);
      *err = 1;
      return nullptr;
    }
    Polyg* segments = polygPolySeg(ring);
    polygDelete(ring);
    Polyg* combined = op == 0   ? segments
                      : op == 1 ? segOr(result, segments)
                      : op == 2 ? segAnd(result, segments)
                                : segXor(result, segments);
    // For "set" the new segments are themselves the result and must survive; the other operators
    // build a separate one. The old result goes in either case, after it has been read.
    if (op != 0) polygDelete(segments);
    polygDelete(result);
    result = combined;
    i += 2;
  }
  return result;
}

Region TkPolygonRegion_(XPoint* points, int count, int rule) {
  return XPolygonRegion(points, count, rule);
}

Region TkUnionRegion_(Region a, Region b, Region result) {
  XUnionRegion(a, b, result);
  return result;
}

int TkPointInRegion_(Region region, int x, int y) {
  return XPointInRegion(region, x, y);
}

Region gimgPolygRg(GimgMaster* m, const Polyg* ring) {
  // The shallow copy cuts the link to the next ring, so transformChain moves this ring alone. The
  // vertices are still shared with the caller's ring and are only read.
  Polyg single = *ring;
  single.next = nullptr;
  Polyg* moved = transformChain(
      &single, [&](double x, double y, double* vx, double* vy) { imageToView(m, x, y, vx, vy); });
  std::vector<XPoint> points;
  if (moved != nullptr) {
    for (int i = 0; i < moved->count; ++i) points.push_back(XPoint{moved->points[i].x, moved->points[i].y});
    polygDelete(moved);
  }
  // Fewer than three vertices remain when the ring is short, lies wholly outside the 16-bit plane
  // or could not be moved; the answer is then an empty region, not null.
  if (points.size() < 3) return XCreateRegion();
  return XPolygonRegion(points.data(), static_cast<int>(points.size()), WindingRule);
}

// A non-zero asGiven takes the vertices as they are; zero sends them through the view's ports and
// rotation. The caller must destroy the returned region, which is empty for a null chain.
Region gimgPolygonRegion(GimgMaster* m, const Polyg* chain, int asGiven) {
  Region all = XCreateRegion();
  for (const Polyg* ring = chain; ring != nullptr; ring = ring->next) {
    Region one;
    if (asGiven) {
      std::vector<XPoint> points;
      points.reserve(static_cast<size_t>(std::max(ring->count, 0)));
      for (int i = 0; i < ring->count; ++i) points.push_back(XPoint{ring->points[i].x, ring->points[i].y});
      one = points.size() >= 3 ? XPolygonRegion(points.data(), static_cast<int>(points.size()), WindingRule)
                               : XCreateRegion();
    } else {
      one = gimgPolygRg(m, ring);
    }
    // XUnionRegion allows its destination to be one of the sources, so the union can grow in
    // place.
    XUnionRegion(all, one, all);
    XDestroyRegion(one);
  }
  return all;
}

}  // extern "C"
