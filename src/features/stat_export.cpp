// The exported C names of the training-statistic items in their raw-moment form: an item holds
// mean samples and mean products while pixels are gathered, and becomes a statistic when it is
// finished.
#include <cstdint>
#include <string_view>

#include "features/stat.h"
#include "vorn/feature.h"

extern "C" {

void mergeMeanCov(float* means, float* cov, int n, const double* sums, const double* products, int N,
                  int nb) {
  if (n <= 0 || nb <= 0) return;
  const double w = static_cast<double>(N) / (static_cast<double>(N) + n);
  for (int k = 0; k < nb; ++k) means[k] = static_cast<float>(w * means[k] + (1 - w) * sums[k] / n);
  for (int k = 0; k < static_cast<int>(vorn::packedSize(nb)); ++k) {
    cov[k] = static_cast<float>(w * cov[k] + (1 - w) * products[k] / n);
  }
}

namespace {

// Item i when the feature's items have the room of statistics of its bands.
uint8_t* statisticItem(Feature* f, int i) {
  if (f == nullptr || f->nBands < 1 || f->itemSize < vorn::statSize(f->nBands)) return nullptr;
  return vorn::getStat(*f, i);
}

}  // namespace

void* mergeAccu(Feature* f, int i, const double* products, const double* sums, int n) {
  uint8_t* item = statisticItem(f, i);
  if (item == nullptr) return nullptr;
  const int32_t count = vorn::statCount(item);
  const int64_t total = static_cast<int64_t>(count) + (n > 0 ? n : 0);
  if (count < 0 || total > INT32_MAX) return nullptr;
  mergeMeanCov(vorn::getStatMean(*f, i), vorn::getStatCov(*f, i), n, sums, products, count, f->nBands);
  vorn::setStatCount(item, static_cast<int32_t>(total));
  return item;
}

void* calcCov(Feature* f, const char* name, int i) {
  uint8_t* item = statisticItem(f, i);
  if (item == nullptr) return nullptr;
  vorn::stampStatItem(item, name != nullptr ? std::string_view(name) : std::string_view(), i);
  const float* mean = vorn::getStatMean(*f, i);
  float* cov = vorn::getStatCov(*f, i);
  for (int j = 0; j < f->nBands; ++j) {
    for (int k = 0; k <= j; ++k) {
      float& element = cov[vorn::covIndex(j, k)];
      element = static_cast<float>(element - static_cast<double>(mean[j]) * mean[k]);
    }
  }
  return item;
}

}  // extern "C"
