// Ground-control-point records as "calc geocalc -data" and a point file give them, one a line:
// each line added to a calculator record, the points fitted with the polynomial degree the first
// byte chooses, and the fit's residuals, coefficients and predictions read as the command does.
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "common.h"
#include "core/text.h"
#include "geometry/gcp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int degree = data[0] % 5;
  std::istringstream lines(vorn::fuzz::textOf(data + 1, size - 1));
  std::vector<GeoCalc> record(1);
  GeoCalc* g = geoCalcInit(record.data());
  std::string line;
  while (std::getline(lines, line)) geoCalcAddRec(g, line.c_str());
  if (vorn::fitControlPoints(*g, degree)) {
    std::string text;
    for (int i = 0; i < g->count; ++i) {
      const ControlPoint& p = g->points[i];
      text += vorn::format("%d %.3f %.3f", p.id, p.dx, p.dy);
      double x2 = 0, y2 = 0;
      vorn::predictPoint(*g, p.x1, p.y1, &x2, &y2);
    }
    for (int k = 0; k < g->nTerms; ++k) text += vorn::format("%15.7E %15.7E", g->colCoef[k], g->rowCoef[k]);
    text += vorn::format("%15.7E%15.7E%15.7E", g->msrj, g->msri, g->msr);
  }
  geoCalcFree(g);
  return 0;
}
