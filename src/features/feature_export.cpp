// The exported C names of the feature container.
#include <cstring>

#include "core/console.h"
#include "core/failure.h"
#include "features/feature.h"

namespace {

// Runs an item-count change on a block the caller owns: the new block, or null after the
// message with the caller's block untouched.
template <class Change>
Feature* changed(Feature* f, Change change) {
  // The owner only borrows the block: both paths release it, or its destructor would free the
  // block the caller goes on using.
  vorn::FeaturePtr owner(f);
  try {
    change(owner);
    return owner.release();
  } catch (const std::exception& e) {
    static_cast<void>(owner.release());  // the caller keeps its block
    vorn::printError("%s", e.what());
    return nullptr;
  }
}

}  // namespace

extern "C" {

Feature* newFeature(const char* kind, const int* bands, int nb, int itemSize, int itemCount,
                    const void* privateData, int privateSize) {
  try {
    // The kind may fill all 8 bytes without a zero byte; strnlen stops there.
    return vorn::makeFeature({kind, strnlen(kind, 8)},
                             {reinterpret_cast<const int32_t*>(bands), size_t(nb < 0 ? 0 : nb)}, itemSize,
                             itemCount, privateData, privateSize)
        .release();
  } catch (const std::exception& e) {
    vorn::printError("%s", e.what());
    return nullptr;
  }
}

void freeFeature(Feature* f) {
  vorn::FeatureDeleter()(f);
}

// A null kind accepts any of the three known kinds. No exception may leave a C function, so one
// becomes a null answer.
Feature* getFeatures(const char* path, const char* kind) {
  try {
    return vorn::readFeatureBlock(path, kind).release();
  } catch (const std::exception&) {
    return nullptr;
  }
}

int putFeatures(const char* path, const Feature* f) {
  try {
    return vorn::writeFeatures(path, *f) ? 1 : 0;
  } catch (const std::exception&) {
    return 0;
  }
}

int getFeatureInfo(const Feature* f, int what) {
  switch (what) {
    case 0:
      return f->totalSize;
    case 1:
      return f->itemCount;
    case 2:
      return f->itemSize;
    case 3:
      return f->itemOffset;
    case 4:
      return f->nBands;
    case 5:
      // 0 is no known kind's code, so it can mean failure here, while a 0 item count above is a
      // real value.
      if (const int code = vorn::featureKindCode(*f); code != vorn::kUnknownFeature) return code;
      vorn::printError("Unknown feature ID.\n");
      return 0;
    default:
      vorn::printError("Undefine feature info.\n");
      return 0;
  }
}

// Bands are answered as stored; printFeatureBands shows them one higher.
int getFeatureBand(const Feature* f, int i) {
  if (i < 0 || i >= f->nBands) return -1;
  return vorn::featureBandData(*f)[i];
}

// The answer points into the block, so it is void once addFeature, cutFeature or delFeatureItem
// moves it.
void* getFeaturePrivate(Feature* f) {
  const auto area = vorn::featurePrivate(*f);
  return area.empty() ? nullptr : area.data();
}

void setFeaturePrivate(Feature* f, const void* data, int length) {
  const auto area = vorn::featurePrivate(*f);
  if (area.empty() || length <= 0) return;
  // Data longer than the area is cut, and shorter data leaves the rest of the area as it was: 200
  // bytes into 192 store 192.
  std::memcpy(area.data(), data, std::min<size_t>(area.size(), static_cast<size_t>(length)));
}

void* getFeatureItem(Feature* f, int i) {
  if (i < 0 || i >= f->itemCount) return nullptr;
  return vorn::featureItem(*f, i).data();
}

// On success the old pointer must no longer be used, as the block may have moved; null means f is
// still valid and still the caller's.
Feature* addFeature(Feature* f, const void* item) {
  return changed(f, [&](vorn::FeaturePtr& p) { vorn::addFeatureItem(p, item); });
}

Feature* cutFeature(Feature* f, int n) {
  return changed(f, [&](vorn::FeaturePtr& p) { vorn::cutFeatureItems(p, n); });
}

// An i that is not an item answers f itself, not null, with nothing deleted.
Feature* delFeatureItem(Feature* f, int i) {
  return changed(f, [&](vorn::FeaturePtr& p) { vorn::deleteFeatureItem(p, i); });
}

void printFeatureBands(const Feature* f) {
  vorn::print("Bands: %ld\n", static_cast<long>(f->nBands));
  for (int i = 0; i < f->nBands; ++i) {
    vorn::print("%10ld", static_cast<long>(vorn::featureBandData(*f)[i]) + 1);
    // Ten bands print as a row of eight and a row of two.
    if ((i + 1) % 8 == 0) vorn::print("\n");
  }
  vorn::print("\n");
}

}  // extern "C"
