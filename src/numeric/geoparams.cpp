// Reading and writing the georectification parameter file "GOERECHD", whose bytes are those of
// the record, with its shape checked before any coefficient is trusted.
#include "numeric/geoparams.h"

#include <fcntl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/boundary.h"
#include "core/console.h"
#include "core/failure.h"
#include "core/file.h"
#include "numeric/poly2d.h"

namespace vorn {
namespace {

// The eight characters have no terminating zero, so they are copied and compared by size, not as a
// string.
constexpr char kMagic[8] = {'G', 'O', 'E', 'R', 'E', 'C', 'H', 'D'};

// The range test comes first, so polynomialTermCount is evaluated only for degrees from 0 to
// kMaxGeoDegree.
bool validShape(int degree, int nTerms) {
  return degree >= 0 && degree <= kMaxGeoDegree && nTerms == polynomialTermCount(degree);
}

}  // namespace

GeoParams makeGeoParamsRecord(double xOrigin, double yOrigin, double meanColumn, double meanRow, int degree,
                              std::span<const double> rowCoef, std::span<const double> colCoef) {
  // The term count is the length of rowCoef, and colCoef must have the same length.
  const int nTerms = static_cast<int>(rowCoef.size());
  if (nTerms < 1 || nTerms > GEO_PARAMS_MAX_TERMS || colCoef.size() != rowCoef.size())
    fail("Invalid georectification polynomial.");
  // Zeroing the whole record leaves the coefficients beyond the used ones at 0.
  GeoParams p{};
  std::memcpy(p.magic, kMagic, sizeof kMagic);
  p.xOrigin = xOrigin;
  p.yOrigin = yOrigin;
  p.meanColumn = meanColumn;
  p.meanRow = meanRow;
  p.nTerms = nTerms;
  p.degree = degree;
  std::copy(rowCoef.begin(), rowCoef.end(), p.coef);
  // The column coefficients follow the row ones directly, not at a fixed place: with 3 terms, rows
  // take coef[0] to coef[2] and columns coef[3] to coef[5].
  std::copy(colCoef.begin(), colCoef.end(), p.coef + nTerms);
  // The constant terms now contain the means, so code that evaluates the record must not add
  // meanRow or meanColumn again.
  p.coef[0] += meanRow;
  p.coef[nTerms] += meanColumn;
  return p;
}

void writeGeoParams(const std::string& path, const GeoParams& params) {
  ReplacingFile file(path);
  if (!file) fail(path + " open error.");
  // Only the used part is written, 48 + 16 · 3 = 96 bytes for 3 terms, and commit runs only once
  // that write has succeeded.
  if (!writeAll(file.fd(), &params, geoParamsBytes(params.nTerms), 0) || !file.commit())
    fail(path + " write error.");
}

GeoParams readGeoParams(const std::string& path) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY));
  if (!fd) fail(path + " open error.");
  GeoParams p{};
  if (!readExactly(fd.get(), &p, kGeoParamsHeadBytes, 0)) fail(path + " read error.");
  // This check must precede the next read, because nTerms comes from the file and sets how many
  // bytes go into coef.
  if (std::memcmp(p.magic, kMagic, sizeof kMagic) != 0 || !validShape(p.degree, p.nTerms))
    fail(path + " is not a georectification parameter file.");
  if (!readExactly(fd.get(), p.coef, 16 * static_cast<size_t>(p.nTerms), kGeoParamsHeadBytes))
    fail(path + " read error.");
  return p;
}

}  // namespace vorn

extern "C" {

GeoParams* makeGeoParams(double xOrigin, double yOrigin, double meanColumn, double meanRow, int nTerms,
                         int degree, const double* rowCoef, const double* colCoef) {
  // A polynomial the record cannot hold gives no block, without a message, as a refused allocation.
  return vorn::cBoundary(static_cast<GeoParams*>(nullptr), [&] {
    if (nTerms < 1 || nTerms > GEO_PARAMS_MAX_TERMS) vorn::fail("Invalid georectification polynomial.");
    const GeoParams p = vorn::makeGeoParamsRecord(xOrigin, yOrigin, meanColumn, meanRow, degree,
                                                  {rowCoef, size_t(nTerms)}, {colCoef, size_t(nTerms)});
    // The block is cut to its term count, usually shorter than sizeof(GeoParams), so it must not
    // be copied as a whole struct. It comes from malloc and passes to the caller.
    auto* block = static_cast<GeoParams*>(std::malloc(vorn::geoParamsBytes(nTerms)));
    if (block != nullptr) std::memcpy(block, &p, vorn::geoParamsBytes(nTerms));
    return block;
  });
}

int putGeoParams(const char* path, double xOrigin, double yOrigin, double meanColumn, double meanRow,
                 int nTerms, int degree, const double* rowCoef, const double* colCoef) {
  return vorn::cBoundary(
      0,
      [&] {
        // The count is tested before it becomes a span length, where a negative value would turn
        // into a huge one, and before the file is opened.
        if (nTerms < 1 || nTerms > GEO_PARAMS_MAX_TERMS) vorn::fail(std::string(path) + " write error.");
        vorn::writeGeoParams(path,
                             vorn::makeGeoParamsRecord(xOrigin, yOrigin, meanColumn, meanRow, degree,
                                                       {rowCoef, size_t(nTerms)}, {colCoef, size_t(nTerms)}));
        return 1;
      },
      vorn::printCaught);
}

// The record is assigned only after the file has been read and checked, so a failure leaves *out
// as it was. Success writes the full struct, so out needs room for all of it.
int getGeoParams(const char* path, GeoParams* out) {
  return vorn::cBoundary(
      0,
      [&] {
        *out = vorn::readGeoParams(path);
        return 1;
      },
      vorn::printCaught);
}

}  // extern "C"
