// The eigen pairs of an "EIGENID" feature file as the principal-component copies use them: the
// band list the statistics came from, the vectors, and each band's variance and mean.
#pragma once

#include <string>
#include <vector>

namespace vorn {

struct EigenSet {
  std::vector<int> bands;  // 0-based input bands, in vector component order
  bool normalised = false;
  std::vector<float> variance, mean;        // per listed band
  std::vector<std::vector<float>> vectors;  // one per eigen pair, a component per listed band
};

// Reads the file; Failure "Error in get eigen features.\n" when it cannot be read or its items
// and private area do not have the eigen layout.
EigenSet readEigenSet(const std::string& path);

}  // namespace vorn
