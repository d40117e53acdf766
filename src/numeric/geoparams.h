// The georectification parameter record and its file "GOERECHD": the same bytes in memory and on
// disk, in the host's byte order.
#pragma once

#include <span>
#include <string>

#include "vorn/numeric.h"

namespace vorn {

constexpr size_t kGeoParamsHeadBytes = 48;
static_assert(offsetof(GeoParams, nTerms) == 40 && offsetof(GeoParams, coef) == kGeoParamsHeadBytes);
static_assert(sizeof(GeoParams) == 2048);

// Bytes of the record and of its file for a term count.
constexpr size_t geoParamsBytes(int nTerms) {
  return kGeoParamsHeadBytes + 16 * static_cast<size_t>(nTerms);
}

// A record with the means added into the constant terms of copies of both arrays. Failure when
// the term count does not match the degree or exceeds the record's room.
GeoParams makeGeoParamsRecord(double xOrigin, double yOrigin, double meanColumn, double meanRow, int degree,
                              std::span<const double> rowCoef, std::span<const double> colCoef);

// The coefficient array (row then column) of a record, as the evaluation functions take it.
inline std::span<const double> geoCoefficients(const GeoParams& p) {
  return {p.coef, 2 * static_cast<size_t>(p.nTerms)};
}

// Writes the file (created or truncated, mode 0600); Failure "%s open error." or "%s write error.".
void writeGeoParams(const std::string& path, const GeoParams& params);
// Reads and checks a file; Failure "%s open error.", "%s read error." or "%s is not a
// georectification parameter file." (also for a degree outside 0 to 14 or a term count that
// does not match it).
GeoParams readGeoParams(const std::string& path);

}  // namespace vorn
