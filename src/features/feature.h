// The feature container behind the feature files: one block whose bytes are those of its file,
// with its head, band list, private area and equally sized items.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "vorn/feature.h"

namespace vorn {

static_assert(sizeof(Feature) == 28);

struct FeatureDeleter {
  void operator()(Feature* f) const { std::free(f); }
};
using FeaturePtr = std::unique_ptr<Feature, FeatureDeleter>;

enum FeatureKind : int { kUnknownFeature = 0, kStatFeature = 1, kEigenFeature = 2, kIsoFeature = 3 };

constexpr size_t kFeatureHeadBytes = 28;
constexpr int kMaxFeatureBands = 8192;

// The kind's code from the 8 kind bytes; 0 for any other.
int featureKindCode(const Feature& f);
// The 8 bytes stored for a kind name ("EIGENID" keeps its zero byte).
std::string kindBytes(int code);

// A zeroed block with the kind, bands, sizes and (when given) the private bytes; Failure
// "Error in malloc of newFeature." when it cannot be had or would not fit the int32 fields.
FeaturePtr makeFeature(std::string_view kind, std::span<const int32_t> bands, int itemSize, int itemCount,
                       const void* privateData, int privateSize);

// Reads a feature file as getFeatures does: any block whose sizes describe it (the bands, private
// area and items within its total size) is read as it is stored; null after the container's own
// messages.
FeaturePtr readFeatureBlock(const std::string& path, const char* kind);
// The same for the applications that use the items: a block of a known kind whose item size or
// private area is not that kind's is also refused (null, no message).
FeaturePtr readFeatures(const std::string& path, const char* kind);
// Writes it; false after the message when it could not be created or not written whole.
bool writeFeatures(const std::string& path, const Feature& f);

inline const int32_t* featureBandData(const Feature& f) {
  return reinterpret_cast<const int32_t*>(reinterpret_cast<const uint8_t*>(&f) + kFeatureHeadBytes);
}
inline std::span<const int32_t> featureBands(const Feature& f) {
  return {featureBandData(f), static_cast<size_t>(f.nBands)};
}
// The private area, empty when it has no positive size.
std::span<uint8_t> featurePrivate(Feature& f);
// Item i, empty when i is not an item.
std::span<uint8_t> featureItem(Feature& f, int i);

// Item-count changes: on success the pointer owns the new block; Failure with the container's
// message leaves the old block in place.
void addFeatureItem(FeaturePtr& f, const void* item);
void cutFeatureItems(FeaturePtr& f, int n);
void deleteFeatureItem(FeaturePtr& f, int i);

}  // namespace vorn
