// The cluster file: items of 16·nb + 12 bytes whose doubles are only 4-byte aligned, so every
// field is copied, never cast.
#include <algorithm>
#include <cstring>
#include <limits>

#include "analysis/iso.h"
#include "core/bytes.h"
#include "core/console.h"

namespace vorn {

namespace {

// Converts the classes of a clustering run to a feature file's flat items and back, and prints
// them. An item holds a 12-byte head (previous count, count, rms) followed by 16 bytes a band
// (mean, shift, sum); isoFeature, isoClassesOf and isoPrint each spell out these offsets and must
// change together. Counts are 64-bit in memory and 32-bit in the file, so they are clamped to 0 …
// 2147483647 here, and larger ones do not survive a round trip. IsoClasses::resize and keepOnly
// hold the parallel arrays at one length.
int32_t toInt32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, 0, std::numeric_limits<int32_t>::max()));
}

// The source text follows two doubles and two 32-bit integers, and 24 + 128 fills kIsoPrivateBytes
// exactly.
constexpr size_t kSourceOffset = 24;
constexpr size_t kSourceBytes = 128;

}  // namespace

// nb must be set before the first call and kept afterwards: it is the stride of mean, shift and
// sum, and a later change would assign old values to the wrong classes.
void IsoClasses::resize(int n) {
  prevCount.resize(n, 0);
  count.resize(n, 0);
  rms.resize(n, 0.0f);
  mean.resize(static_cast<size_t>(n) * nb, 0.0f);
  shift.resize(static_cast<size_t>(n) * nb, 0.0f);
  sum.resize(static_cast<size_t>(n) * nb, 0.0);
}

// Works in place, since the target n never passes the source i. Kept entries true, false, true
// answer 0, -1, 1: class 2 moves to place 1 and the final resize cuts off the tail.
std::vector<int> IsoClasses::keepOnly(const std::vector<bool>& kept) {
  std::vector<int> remap(static_cast<size_t>(size()), -1);
  int n = 0;
  for (int i = 0; i < size(); ++i) {
    if (!kept[i]) continue;
    remap[i] = n;
    prevCount[n] = prevCount[i];
    count[n] = count[i];
    rms[n] = rms[i];
    const auto from = static_cast<ptrdiff_t>(i) * nb, to = static_cast<ptrdiff_t>(n) * nb;
    std::copy_n(mean.begin() + from, nb, mean.begin() + to);
    std::copy_n(shift.begin() + from, nb, shift.begin() + to);
    std::copy_n(sum.begin() + from, nb, sum.begin() + to);
    ++n;
  }
  resize(n);
  return remap;
}

FeaturePtr isoFeature(Iso& iso) {
  const int nb = iso.nb();
  uint8_t info[kIsoPrivateBytes] = {};
  storeHost<double>(info, iso.rms);
  storeHost<double>(info + 8, iso.dis);
  storeHost<int32_t>(info + 16, toInt32(iso.totalCount));
  storeHost<int32_t>(info + 20, iso.nc());
  // At most 127 bytes are copied into the zeroed block, so the text stays zero-terminated.
  std::memcpy(info + kSourceOffset, iso.source.data(), std::min(iso.source.size(), kSourceBytes - 1));
  FeaturePtr f = makeFeature("ISOFEATU", iso.bands, isoItemSize(nb), iso.nc(), info, kIsoPrivateBytes);
  IsoClasses& c = iso.classes;
  for (int i = 0; i < iso.nc(); ++i) {
    uint8_t* item = featureItem(*f, i).data();
    storeHost<int32_t>(item, toInt32(c.prevCount[i]));
    storeHost<int32_t>(item + 4, toInt32(c.count[i]));
    storeHost<float>(item + 8, c.rms[i]);
    for (int j = 0; j < nb; ++j) {
      // For band 1 this is offset 28, which puts the sum at 36, a multiple of 4 but not of 8.
      uint8_t* at = item + 12 + 16 * j;
      storeHost<float>(at, c.mean[static_cast<size_t>(i) * nb + j]);
      storeHost<float>(at + 4, c.shift[static_cast<size_t>(i) * nb + j]);
      storeHost<double>(at + 8, c.sum[static_cast<size_t>(i) * nb + j]);
    }
  }
  return f;
}

IsoClasses isoClassesOf(Feature& f) {
  IsoClasses c;
  // Set ahead of resize, which sizes the per-band arrays by it.
  c.nb = f.nBands;
  c.resize(f.itemCount);
  for (int i = 0; i < f.itemCount; ++i) {
    const uint8_t* item = featureItem(f, i).data();
    c.prevCount[i] = loadHost<int32_t>(item);
    c.count[i] = loadHost<int32_t>(item + 4);
    c.rms[i] = loadHost<float>(item + 8);
    for (int j = 0; j < c.nb; ++j) {
      const uint8_t* at = item + 12 + 16 * j;
      c.mean[static_cast<size_t>(i) * c.nb + j] = loadHost<float>(at);
      c.shift[static_cast<size_t>(i) * c.nb + j] = loadHost<float>(at + 4);
      c.sum[static_cast<size_t>(i) * c.nb + j] = loadHost<double>(at + 8);
    }
  }
  return c;
}

void isoWriteFeature(Iso& iso) {
  // A file that cannot be written has been reported; the run goes on without it.
  FeaturePtr f = isoFeature(iso);
  writeFeatures(iso.featurePath, *f);
}

void isoPrint(Feature& f, int what) {
  static const char* const kTitles[] = {"ISO_MEAN:\n", "ISO_DMEAN:\n", "ISO_SUM:\n"};
  if (what < 0 || what > 2) {
    printError("Wrong flag for isoPrint\n");
    return;
  }
  print("%s", kTitles[what]);
  print("  ID  SAMPLES    SRMD2");
  for (int32_t band : featureBands(f)) print("  %4d  ", band + 1);
  print("\n");
  for (int i = 0; i < f.itemCount; ++i) {
    // The SAMPLES column shows the previous count, at offset 0, not the running count at 4.
    const uint8_t* item = featureItem(f, i).data();
    print("#%3d %8ld %8.3f ", i, static_cast<long>(loadHost<int32_t>(item)),
          static_cast<double>(loadHost<float>(item + 8)));
    for (int j = 0; j < f.nBands; ++j) {
      const uint8_t* at = item + 12 + 16 * j;
      // The two floats lie side by side, so 4 * what picks mean (0) or shift (4); the sum is a
      // double at 8 and is loaded apart.
      const double value = what == 2 ? loadHost<double>(at + 8) : loadHost<float>(at + 4 * what);
      print("%7.3f ", value);
    }
    print("\n");
  }
}

void printISOPrivate(Feature& f) {
  const std::span<uint8_t> info = featurePrivate(f);
  if (info.size() < static_cast<size_t>(kIsoPrivateBytes)) return;
  const char* source = reinterpret_cast<const char*>(info.data() + kSourceOffset);
  // The length is bounded by the field, so a text without a terminating zero does not run past it.
  print("source: %.*s\n", static_cast<int>(strnlen(source, kSourceBytes)), source);
  print("nClasses: %d nSamples %d RMS: %.4f DIS: %.4f\n", loadHost<int32_t>(info.data() + 20),
        loadHost<int32_t>(info.data() + 16), loadHost<double>(info.data()),
        loadHost<double>(info.data() + 8));
}

}  // namespace vorn
