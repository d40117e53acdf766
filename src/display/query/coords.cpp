/*
 * Converts points between view pixels, image positions, file positions and map coordinates. Two
 * functions carry the geometry: gimgScreenTrans applies the ports and then the rotation, and
 * gimgImageTrans undoes the rotation and then the ports. The commands on lists of pairs wrap one
 * of them in a lambda that adds the file offset or map scale, and eachPair parses and formats. The
 * two bitmap commands take one pixel through pixelToImage instead, which prefers the exact map
 * entries.
 */
#include "display/query/coords.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/command.h"

namespace vorn {
namespace {

int usage(GimgMaster* m, const char** argv, const char* tail) {
  setResult(m->interp, std::string("Usage: ") + argv[0] + " " + argv[1] + tail);
  return TCL_ERROR;
}

// Text longer than the buffer is formatted again at its full length, so large values are not cut.
std::string formatPair(const char* format, double a, double b) {
  char buffer[128];
  const int n = std::snprintf(buffer, sizeof buffer, format, a, b);
  if (n < static_cast<int>(sizeof buffer)) return buffer;
  std::string big(static_cast<size_t>(n) + 1, '\0');
  std::snprintf(big.data(), big.size(), format, a, b);
  big.resize(static_cast<size_t>(n));
  return big;
}

// The image position shown at a view pixel: the map entries inside the view, else the fractional road.
void pixelToImage(GimgMaster* m, const char** argv, double* column, double* row, bool rounded) {
  int c, r;
  gimgCoordinate(m, argv[2], argv[3], &c, &r);
  // gimgCoordinate has already undone the rotation, so c and r can be compared with the column and
  // row ports directly.
  if (c >= 0 && c < m->columnPort.count && r >= 0 && r < m->rowPort.count && m->columnPort.map != nullptr &&
      m->rowPort.map != nullptr) {
    *column = m->columnPort.map[c];
    *row = m->rowPort.map[r];
    return;
  }
  *column = dpImage(&m->columnPort, c);
  *row = dpImage(&m->rowPort, r);
  // Matters only outside the view, where dpImage can give fractions; the map entries are whole
  // already.
  if (rounded) {
    *column = roundHalfAway(*column);
    *row = roundHalfAway(*row);
  }
}

template <class Convert>
int eachPair(GimgMaster* m, int argc, const char** argv, Convert&& convert) {
  // The first two words are the command itself, so complete pairs make argc even. With no pairs
  // the result is an empty string.
  if (argc % 2 != 0) return usage(m, argv, " x y ...");
  std::string out;
  for (int i = 2; i + 1 < argc; i += 2) {
    double a, b;
    // atof reads text that is not a number as 0, so such a word raises no error.
    convert(std::atof(argv[i]), std::atof(argv[i + 1]), &a, &b);
    out += formatPair("%-.3f %-.3f ", a, b);
  }
  setResult(m->interp, out);
  return TCL_OK;
}

}  // namespace
}  // namespace vorn

using namespace vorn;

extern "C" {

// Keeps the fraction, unlike imageToView, which truncates before it turns.
void gimgScreenTrans(GimgMaster* m, double imageX, double imageY, double* viewX, double* viewY) {
  const double sx = dpScreen(&m->columnPort, imageX), sy = dpScreen(&m->rowPort, imageY);
  if (m->rotate == 0) {
    *viewX = sx;
    *viewY = sy;
  } else if (m->rotate > 0) {
    *viewX = m->viewPort.width - sy - 1;
    *viewY = sx;
  } else {
    *viewX = sy;
    *viewY = m->viewPort.height - sx - 1;
  }
}

// The rotation is undone first because the ports know only the unturned axes. With rotate > 0 and
// a view width of 100, the view point (94, 6) becomes u = 6, v = 5, which gimgScreenTrans would
// turn back into (94, 6).
void gimgImageTrans(GimgMaster* m, double viewX, double viewY, double* imageX, double* imageY) {
  double u = viewX, v = viewY;
  if (m->rotate > 0) {
    u = viewY;
    v = m->viewPort.width - viewX - 1;
  } else if (m->rotate < 0) {
    u = m->viewPort.height - viewY - 1;
    v = viewX;
  }
  *imageX = dpImage(&m->columnPort, u);
  *imageY = dpImage(&m->rowPort, v);
}

// Rounds to whole pixels and undoes the rotation, but does not check that the result lies in the
// view; callers test it before indexing a map.
void gimgCoordinate(GimgMaster* m, const char* xText, const char* yText, int* column, int* row) {
  const int x = roundHalfAway(std::atof(xText)), y = roundHalfAway(std::atof(yText));
  if (m->rotate == 0) {
    *column = x;
    *row = y;
  } else if (m->rotate > 0) {
    *column = y;
    *row = m->viewPort.width - x - 1;
  } else {
    *column = m->viewPort.height - y - 1;
    *row = x;
  }
}

int gimgBitmap2FileXY(GimgMaster* m, int argc, const char** argv) {
  if (argc != 4) return usage(m, argv, " column row");
  double column, row;
  pixelToImage(m, argv, &column, &row, true);
  char buffer[64];
  // A pixel far outside the view can give a position beyond the int range, which is held to its
  // limits here.
  std::snprintf(buffer, sizeof buffer, "%d %d", saturateInt(m->head.left + column),
                saturateInt(m->head.top + row));
  setResult(m->interp, buffer);
  return TCL_OK;
}

// Map y falls as the row grows, hence the subtraction. Outside the view the fractional position is
// used without rounding.
int gimgBitmap2MapXY(GimgMaster* m, int argc, const char** argv) {
  if (argc != 4) return usage(m, argv, " column row");
  double column, row;
  pixelToImage(m, argv, &column, &row, false);
  setResult(m->interp,
            formatPair("%13.3f %13.3f", m->head.x0 + column * m->head.dx, m->head.y0 - row * m->head.dy));
  return TCL_OK;
}

int gimgCanvas2ImageXY(GimgMaster* m, int argc, const char** argv) {
  return eachPair(m, argc, argv,
                  [&](double a, double b, double* c, double* r) { gimgImageTrans(m, a, b, c, r); });
}

// The file offset is added after the conversion; gimgFile2CanvasXY subtracts it before its own.
int gimgCanvas2FileXY(GimgMaster* m, int argc, const char** argv) {
  return eachPair(m, argc, argv, [&](double a, double b, double* c, double* r) {
    gimgImageTrans(m, a, b, c, r);
    *c += m->head.left;
    *r += m->head.top;
  });
}

int gimgCanvas2MapXY(GimgMaster* m, int argc, const char** argv) {
  return eachPair(m, argc, argv, [&](double a, double b, double* x, double* y) {
    double c, r;
    gimgImageTrans(m, a, b, &c, &r);
    *x = m->head.x0 + c * m->head.dx;
    *y = m->head.y0 - r * m->head.dy;
  });
}

int gimgFile2CanvasXY(GimgMaster* m, int argc, const char** argv) {
  return eachPair(m, argc, argv, [&](double a, double b, double* x, double* y) {
    gimgScreenTrans(m, a - m->head.left, b - m->head.top, x, y);
  });
}

int gimgImage2CanvasXY(GimgMaster* m, int argc, const char** argv) {
  return eachPair(m, argc, argv,
                  [&](double a, double b, double* x, double* y) { gimgScreenTrans(m, a, b, x, y); });
}

int gimgScreenXY(GimgMaster* m, int argc, const char** argv) {
  return gimgImage2CanvasXY(m, argc, argv);
}

// The inverse of gimgCanvas2MapXY. With x0 = 1000 and dx = 30, map x 1060 is image column 2, which
// then goes through the ports and the rotation.
int gimgMap2CanvasXY(GimgMaster* m, int argc, const char** argv) {
  return eachPair(m, argc, argv, [&](double a, double b, double* x, double* y) {
    gimgScreenTrans(m, (a - m->head.x0) / m->head.dx, (m->head.y0 - b) / m->head.dy, x, y);
  });
}

}  // extern "C"
