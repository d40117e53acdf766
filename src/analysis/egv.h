// Eigen pairs of a training statistic as an "EIGENID" feature: items (id, value, percent,
// vector) and the private area (source, normalisation, each band's variance and mean).
#pragma once

#include <string>

#include "features/feature.h"

namespace vorn {

constexpr int evSize(int nb) {
  return 4 * nb + 12;
}
constexpr int evPSize(int nb) {
  return 8 * nb + 516;
}
constexpr size_t kEvSourceBytes = 512;

// The leading pairs of statistic i of a "STATFTUR" feature (its correlation matrix when
// normalize), with the private area filled; source is stored as given (cut to its field).
FeaturePtr egvCalc(Feature& stat, int i, int pairs, bool normalize, double err, int iterations,
                   const std::string& source);

// Reports on the console's standard output.
void printEVPrivate(Feature& f);
void printEVInfo(Feature& f, bool withVectors);
// One pair: its 1-based id, value and percentage, then the vector five components to a line;
// nothing for an item the feature does not have.
void printEV(Feature& f, int i);

}  // namespace vorn
