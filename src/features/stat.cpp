// Training-statistic items of "STATFTUR" features: reading their counts, means and packed
// covariances, merging and converting them, and the reports that print them.
#include "features/stat.h"

#include <strings.h>

#include <cmath>
#include <cstring>
#include <ctime>
#include <vector>

#include "core/console.h"

namespace vorn {
namespace {

// Treats each statistic as raw bytes with fixed text and number fields, followed by float means
// and a packed triangle of covariances. getStat locates an item, and the mean and covariance
// pointers lead into that same storage, so normalising or inverting changes the feature itself.
// Inversion works on double copies and stores its result only on success. The item printers read
// the same bytes, so after such a change they show the converted values.
constexpr size_t kCountOffset = 64;
constexpr size_t kIdOffset = 68;
constexpr size_t kMeanOffset = 72;
constexpr int kValuesPerLine = 5;

// A field filled to its last byte has no terminating zero, so the length is bounded by the field.
std::string boundedText(const uint8_t* field, size_t bytes) {
  const char* text = reinterpret_cast<const char*>(field);
  return std::string(text, strnlen(text, bytes));
}

// Copies the bytes because a byte pointer need not be aligned for an int32_t.
int32_t int32At(const uint8_t* p) {
  int32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// A negative diagonal counts as zero, which keeps the square roots real and lets correlationOf
// recognise the band as constant.
double variance(std::span<const float> cov, int j) {
  return std::max(0.0, double(cov[covIndex(j, j)]));
}

// Element (j, k) divided by both standard deviations; 0 where a band has no variance.
double correlationOf(std::span<const float> cov, int j, int k) {
  const double dj = variance(cov, j), dk = variance(cov, k);
  if (dj == 0 || dk == 0) return 0;
  // A covariance of 6 with variances 4 and 9 gives 6 / 2 / 3 = 1.
  return cov[covIndex(j, k)] / std::sqrt(dj) / std::sqrt(dk);
}

void printValues(std::span<const double> values) {
  for (size_t i = 0; i < values.size(); ++i) {
    print("%15.6e", values[i]);
    // Seven values print as lines of five and two; exactly five are followed by an empty line.
    if ((i + 1) % kValuesPerLine == 0) print("\n");
  }
  print("\n");
}

// Call only after getStat has found the item: for a missing one the pointer is null but the length
// is not zero.
std::span<float> covOf(Feature& f, int i) {
  return {getStatCov(f, i), packedSize(f.nBands)};
}

bool invert(Feature& f, int i, Inversion& inversion) {
  uint8_t* item = getStat(f, i);
  if (item == nullptr) return false;
  const int nb = f.nBands;
  // The covariance of n pixels has rank at most n - 1, so with fewer pixels than bands it has no
  // inverse.
  if (statCount(item) < nb) {
    printError("Not enough samples.\n");
    return false;
  }
  const std::span<float> cov = covOf(f, i);
  std::vector<double> packed(cov.begin(), cov.end());
  std::vector<double> full = unpackSymmetric(packed, nb);
  inversion = invertInPlace(full, nb);
  if (!inversion.ok) printError("Error in dgb - zero value of a main element: %d\n", inversion.failedStep);
  // Written this way the test also refuses a NaN determinant. Nothing has been stored yet, so the
  // item keeps its covariance.
  if (!(inversion.determinant > 0)) return false;
  packSymmetric(full, nb, packed);
  for (size_t k = 0; k < cov.size(); ++k) cov[k] = static_cast<float>(packed[k]);
  return true;
}

}  // namespace

uint8_t* getStat(Feature& f, int i) {
  return featureItem(f, i).empty() ? nullptr : featureItem(f, i).data();
}

int getStatID(const Feature& f, std::string_view name) {
  // The cast only satisfies getStat's signature; the loop just reads.
  Feature& block = const_cast<Feature&>(f);
  for (int i = 0; i < f.itemCount; ++i) {
    const std::string itemName = statName(getStat(block, i));
    // Lengths are compared first because strncasecmp alone would accept a prefix, taking "soils"
    // for "soil".
    if (itemName.size() == name.size() && strncasecmp(itemName.data(), name.data(), name.size()) == 0)
      return i;
  }
  return -1;
}

float* getStatMean(Feature& f, int i) {
  uint8_t* item = getStat(f, i);
  return item == nullptr ? nullptr : reinterpret_cast<float*>(item + kMeanOffset);
}

float* getStatCov(Feature& f, int i) {
  uint8_t* item = getStat(f, i);
  // With 3 bands the covariances start at 72 + 12 = 84, and their 6 floats end at 108, which is
  // statSize(3).
  return item == nullptr ? nullptr : reinterpret_cast<float*>(item + kMeanOffset + 4 * size_t(f.nBands));
}

std::string statName(const uint8_t* item) {
  return boundedText(item, kStatNameBytes);
}
std::string statNote(const uint8_t* item) {
  return boundedText(item + kStatNameBytes, kStatNoteBytes);
}
int32_t statCount(const uint8_t* item) {
  return int32At(item + kCountOffset);
}
void setStatCount(uint8_t* item, int32_t count) {
  std::memcpy(item + kCountOffset, &count, sizeof count);
}
int32_t statId(const uint8_t* item) {
  return int32At(item + kIdOffset);
}

void setStatText(uint8_t* field, size_t fieldBytes, std::string_view text) {
  // Clearing the whole field removes the tail of a longer earlier text and supplies the
  // terminator: a 32-byte field keeps 31 characters. fieldBytes must be at least 1, or the
  // subtraction below wraps.
  std::memset(field, 0, fieldBytes);
  std::memcpy(field, text.data(), std::min(text.size(), fieldBytes - 1));
}

void stampStatItem(uint8_t* item, std::string_view name, int32_t id) {
  setStatText(item, kStatNameBytes, name);
  const std::time_t now = std::time(nullptr);
  char note[64] = {};
  // ctime_r writes 26 bytes including a newline and the zero, so the text fits the note uncut and
  // the newline stays in it. The pixel count is left alone.
  ctime_r(&now, note);
  setStatText(item + kStatNameBytes, kStatNoteBytes, note);
  std::memcpy(item + kIdOffset, &id, sizeof id);
}

std::array<uint8_t, kStatPrivateBytes> makeStatPrivate(std::string_view source) {
  std::array<uint8_t, kStatPrivateBytes> area{};
  setStatText(area.data(), kStatSourceBytes, source);
  setStatText(area.data() + kStatSourceBytes, kStatPrivateNoteBytes, "Created by GSTATS");
  return area;
}

void normStat(Feature& f, int i) {
  if (getStat(f, i) == nullptr) return;
  const int nb = f.nBands;
  const std::span<float> cov = covOf(f, i);
  // The loop overwrites diagonal elements with 1 as it goes, so later rows need the variances from
  // this copy.
  const std::vector<float> before(cov.begin(), cov.end());
  for (int j = 0; j < nb; ++j) {
    for (int k = 0; k < j; ++k) cov[covIndex(j, k)] = static_cast<float>(correlationOf(before, j, k));
    cov[covIndex(j, j)] = 1.0f;
  }
  float* mean = getStatMean(f, i);
  for (int j = 0; j < nb; ++j) mean[j] = 1.0f;
}

bool invertStatItem(Feature& f, int i, double& determinant) {
  Inversion inversion;
  const bool done = invert(f, i, inversion);
  // Set on refusal as well, so only the return value tells whether the covariance was replaced.
  determinant = inversion.determinant;
  return done;
}

void printMean(std::span<const float> values) {
  print("Mean values:\n");
  printValues(std::vector<double>(values.begin(), values.end()));
}

void printStd(std::span<const float> cov, int nb) {
  print("Std values:\n");
  std::vector<double> deviations(nb);
  for (int j = 0; j < nb; ++j) deviations[j] = std::sqrt(variance(cov, j));
  printValues(deviations);
}

void printCov(std::span<const float> cov, int nb, bool correlation) {
  print(correlation ? "Correlation values:\n" : "Covariance values:\n");
  // Wide matrices print in blocks of five columns: 7 bands give all seven rows of columns 0 to 4,
  // an empty line, then all seven rows of columns 5 and 6.
  for (int k0 = 0; k0 < nb; k0 += kValuesPerLine) {
    const int k1 = std::min(k0 + kValuesPerLine, nb);
    for (int j = 0; j < nb; ++j) {
      for (int k = k0; k < k1; ++k)
        print("%15.6e", correlation ? correlationOf(cov, j, k) : double(cov[covIndex(j, k)]));
      print("\n");
    }
    print("\n");
  }
}

void printStatItem(Feature& f, int i, int flags) {
  const uint8_t* item = getStat(f, i);
  if (item == nullptr) return;
  const int nb = f.nBands;
  print("Stat Info Sequence # %d\n", i);
  print("ID     : %ld\n", static_cast<long>(statId(item)));
  print("name   : %s\n", statName(item).c_str());
  print("note   : %s\n", statNote(item).c_str());
  print("nPixels: %ld\n", static_cast<long>(statCount(item)));
  const std::span<const float> cov = covOf(f, i);
  // The flags combine: 5 prints means and covariances, 15 prints all four parts.
  if (flags & 1) printMean({getStatMean(f, i), size_t(nb)});
  if (flags & 2) printStd(cov, nb);
  if (flags & 4) printCov(cov, nb, false);
  if (flags & 8) printCov(cov, nb, true);
}

void printStatPrivate(Feature& f) {
  const std::span<uint8_t> area = featurePrivate(f);
  // Both texts together take 64 + 128 = 192 bytes, so a smaller area is not read at all.
  if (area.size() < kStatPrivateBytes) {
    print("No private info.\n");
    return;
  }
  print("Stat Source: %s\n", boundedText(area.data(), kStatSourceBytes).c_str());
  print("Stat Note  : %s\n", boundedText(area.data() + kStatSourceBytes, kStatPrivateNoteBytes).c_str());
}

void printStatBands(const Feature& f) {
  printFeatureBands(&f);
}

}  // namespace vorn
