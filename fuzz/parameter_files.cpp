// The feature, eigen vector, pixel-table and georectification parameter files: each reader takes
// the same bytes (all but one refuse them by their magic), and what it accepts is then used.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <exception>

#include "common.h"
#include "features/feature.h"
#include "features/ptable.h"
#include "features/stat.h"
#include "numeric/geoparams.h"
#include "transform/eigen_file.h"

namespace {

using namespace vorn;

void useFeatures(const std::string& path) {
  FeaturePtr f = readFeatures(path, nullptr);
  if (!f) return;
  for (int i = 0; i < f->nBands; ++i) getFeatureBand(f.get(), i);
  featurePrivate(*f);
  for (int i = 0; i < f->itemCount; ++i) {
    featureItem(*f, i);
    if (featureKindCode(*f) != kStatFeature) continue;
    printStatItem(*f, i, ~0);
    double determinant = 0;
    invertStatItem(*f, i, determinant);
  }
  if (featureKindCode(*f) == kStatFeature) {
    printStatPrivate(*f);
    printStatBands(*f);
  }
}

// The feature as getFeatures reads it (any layout its sizes describe), then as the eigen vector
// reader of the principal-component copies takes it.
void useBlockAndEigen(const std::string& path) {
  FeaturePtr block = readFeatureBlock(path, nullptr);
  if (block) {
    for (int i = 0; i < block->itemCount; ++i) featureItem(*block, i);
    featurePrivate(*block);
  }
  const EigenSet set = readEigenSet(path);
  for (const auto& vector : set.vectors) {
    if (vector.size() != set.bands.size()) std::abort();
  }
}

void usePTable(const std::string& path) {
  PTable table = getPTable(path);
  for (int i = 0; i < table.count; ++i) searchPTable(table, table.tuple(i));
}

void useGeoParams(const std::string& path) {
  const GeoParams p = readGeoParams(path);
  CoefficientPair pairs[2 * 15 + 2];
  double out[2];
  for (double y : {0.0, 1.5, -100.0}) {
    deriveXPolynormial2(p.coef, pairs, y, p.degree);
    calcPolynormial2(pairs, 3.0, 2 * p.degree + 2, out);
  }
}

template <class Use>
void tryUse(Use use, const std::string& path) {
  try {
    use(path);
  } catch (const std::exception&) {
    // A refused file: the reader's own message.
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InputFile file(data, size);
  tryUse(useFeatures, file.path());
  tryUse(useBlockAndEigen, file.path());
  tryUse(usePTable, file.path());
  tryUse(useGeoParams, file.path());
  return 0;
}
