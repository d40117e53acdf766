// Reading an "EIGENID" feature into the eigen set that the principal-component copies of rimage
// trans project on.
#include "transform/eigen_file.h"

#include <cstring>

#include "core/failure.h"
#include "features/feature.h"

namespace vorn {

namespace {

// Decodes a feature's raw bytes into an EigenSet, refusing a layout that does not fit before any
// offset is used. The band count fixes both the item size and the least private area, so the later
// copies rely on that one check.
constexpr const char* kBadEigen = "Error in get eigen features.\n";
constexpr size_t kSourceBytes = 512;  // the private area's source text, then the normalised flag

float floatAt(std::span<const uint8_t> bytes, size_t offset) {
  float value = 0;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

}  // namespace

EigenSet readEigenSet(const std::string& path) {
  FeaturePtr feature = readFeatures(path, "EIGENID");
  if (!feature) fail(kBadEigen);
  const int nb = feature->nBands;
  const std::span<uint8_t> priv = featurePrivate(*feature);
  // With 3 bands an item takes 4 * 3 + 12 = 24 bytes and the private area at least 512 + 4 + 24 =
  // 540. Testing nb < 1 first keeps a negative count out of the size_t cast.
  if (nb < 1 || feature->itemSize != 4 * nb + 12 ||
      priv.size() < kSourceBytes + 4 + 8 * static_cast<size_t>(nb)) {
    fail(kBadEigen);
  }
  EigenSet set;
  for (int32_t band : featureBands(*feature)) set.bands.push_back(band);
  int32_t flag = 0;
  std::memcpy(&flag, priv.data() + kSourceBytes, sizeof flag);
  set.normalised = flag != 0;
  // Variance and mean alternate per band: band 1 has them at bytes 524 and 528.
  for (int k = 0; k < nb; ++k) {
    set.variance.push_back(floatAt(priv, kSourceBytes + 4 + 8 * static_cast<size_t>(k)));
    set.mean.push_back(floatAt(priv, kSourceBytes + 8 + 8 * static_cast<size_t>(k)));
  }
  for (int i = 0; i < feature->itemCount; ++i) {
    const std::span<uint8_t> item = featureItem(*feature, i);
    std::vector<float> vector(static_cast<size_t>(nb));
    // The components follow the item's first 12 bytes.
    std::memcpy(vector.data(), item.data() + 12, vector.size() * sizeof(float));
    set.vectors.push_back(std::move(vector));
  }
  return set;
}

}  // namespace vorn
