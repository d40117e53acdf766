// The feature container: one malloc'd block laid out as its file, every field checked against the
// block's length before use, and the changes that grow or shrink its items.
#include "features/feature.h"

#include <fcntl.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "core/bytes.h"
#include "core/console.h"
#include "core/failure.h"
#include "core/file.h"

namespace vorn {
namespace {

// A kind's place here plus 1 is its FeatureKind code, so the order must follow that enum. The
// entries are 8 bytes compared whole, not C strings; only EIGENID has a zero byte.
constexpr char kKinds[3][8] = {{'S', 'T', 'A', 'T', 'F', 'T', 'U', 'R'},
                               {'E', 'I', 'G', 'E', 'N', 'I', 'D', '\0'},
                               {'I', 'S', 'O', 'F', 'E', 'A', 'T', 'U'}};

uint8_t* bytesOf(Feature* f) {
  return reinterpret_cast<uint8_t*>(f);
}

// Comes out zero or negative when itemOffset does not lie past the bands, so callers must test the
// sign before using it as a length.
int64_t privateBytes(const Feature& f) {
  return int64_t{f.itemOffset} - int64_t{kFeatureHeadBytes} - 4 * int64_t{f.nBands};
}

// The item and private sizes a known kind has; a private area of 0 is allowed where the
// kind's printing says "No private".
struct KindShape {
  int64_t itemSize;
  int64_t privateSize;
  bool privateOptional;
};

// With 3 bands an item takes 72 + 2 * 3 * 6 = 108 bytes for kStatFeature, 24 for kEigenFeature and
// 60 for kIsoFeature. The default stands for kIsoFeature, since hasKindLayout answers for
// kUnknownFeature before it asks here.
KindShape kindShape(int code, int64_t nb) {
  switch (code) {
    case kStatFeature:
      return {72 + 2 * nb * (nb + 3), 192, true};
    case kEigenFeature:
      return {4 * nb + 12, 8 * nb + 516, true};
    default:
      return {16 * nb + 12, 152, false};
  }
}

// The checks of a file's head against itself, in 64 bits: the sizes it gives must describe the
// block they sit in.
bool headIsConsistent(const Feature& f) {
  const int64_t nb = f.nBands;
  if (nb < 1 || nb > kMaxFeatureBands || f.itemCount < 0 || f.itemSize < 0) return false;
  if (int64_t{f.itemOffset} < int64_t{kFeatureHeadBytes} + 4 * nb) return false;
  // Three bands end at 28 + 12 = 40; with 192 private bytes the items start at 232, and two items
  // of 108 give a total of 448. The exact match keeps each item inside the block, which
  // featureItem relies on.
  return int64_t{f.totalSize} == int64_t{f.itemOffset} + int64_t{f.itemCount} * f.itemSize;
}

// Whether the items and private area have the sizes of the head's kind (any size for a kind
// the package does not know).
bool hasKindLayout(const Feature& f) {
  const int code = featureKindCode(f);
  if (code == kUnknownFeature) return true;
  const KindShape shape = kindShape(code, f.nBands);
  const int64_t privateSize = privateBytes(f);
  if (f.itemSize != shape.itemSize) return false;
  return privateSize == shape.privateSize || (shape.privateOptional && privateSize == 0);
}

// A block that cannot shrink stays as it is: its tail is simply unused.
void resize(FeaturePtr& f, int64_t bytes, const char* message) {
  if (bytes > INT32_MAX || bytes < int64_t{kFeatureHeadBytes}) fail(message);
  void* grown = std::realloc(f.get(), static_cast<size_t>(bytes));
  // A failed realloc leaves the old block valid. The old size is read from the head, so callers
  // change totalSize only after this call.
  if (grown == nullptr && bytes <= f->totalSize) return;
  if (grown == nullptr) fail(message);
  static_cast<void>(f.release());  // realloc moved the block
  f.reset(static_cast<Feature*>(grown));
}

}  // namespace

int featureKindCode(const Feature& f) {
  for (int i = 0; i < 3; ++i)
    if (std::memcmp(f.kind, kKinds[i], 8) == 0) return i + 1;
  return kUnknownFeature;
}

// The code must be 1 to 3; kUnknownFeature would index before the table.
std::string kindBytes(int code) {
  return std::string(kKinds[code - 1], 8);
}

FeaturePtr makeFeature(std::string_view kind, std::span<const int32_t> bands, int itemSize, int itemCount,
                       const void* privateData, int privateSize) {
  constexpr const char* kMessage = "Error in malloc of newFeature.";
  const int64_t nb = static_cast<int64_t>(bands.size());
  const int64_t itemBytes = int64_t{itemSize} * itemCount;
  const int64_t bytes = int64_t{kFeatureHeadBytes} + 4 * nb + (privateSize > 0 ? privateSize : 0) + itemBytes;
  // Both factors are tested on their own because two negative ones give a positive product. The
  // sums are in 64 bits, so a size too big for int32 is seen here instead of wrapping.
  if (itemSize < 0 || itemCount < 0 || nb > INT32_MAX || bytes > INT32_MAX) fail(kMessage);
  FeaturePtr f(static_cast<Feature*>(std::calloc(1, static_cast<size_t>(bytes))));
  if (!f) fail(kMessage);
  std::memcpy(f->kind, kind.data(), std::min<size_t>(kind.size(), 8));
  f->totalSize = static_cast<int32_t>(bytes);
  f->itemOffset = static_cast<int32_t>(bytes - itemBytes);
  f->itemSize = itemSize;
  f->itemCount = itemCount;
  f->nBands = static_cast<int32_t>(nb);
  if (!bands.empty()) std::memcpy(bytesOf(f.get()) + kFeatureHeadBytes, bands.data(), 4 * bands.size());
  // featurePrivate works from itemOffset and nBands, so both must be set by now. Without
  // privateData the area keeps calloc's zeros.
  if (const std::span<uint8_t> area = featurePrivate(*f); privateData != nullptr && !area.empty()) {
    std::memcpy(area.data(), privateData, std::min<size_t>(area.size(), std::max(privateSize, 0)));
  }
  return f;
}

FeaturePtr readFeatureBlock(const std::string& path, const char* kind) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY));
  if (!fd) return nullptr;
  Feature head{};
  uint8_t first[32] = {};
  const ssize_t got = readAt(fd.get(), first, sizeof first, 0);
  if (got < static_cast<ssize_t>(kFeatureHeadBytes)) return nullptr;
  std::memcpy(&head, first, kFeatureHeadBytes);
  if (kind != nullptr) {
    char wanted[8] = {};
    // A shorter name is padded with zero bytes to match the stored 8, so "EIGENID" finds its kind.
    std::memcpy(wanted, kind, strnlen(kind, 8));
    if (std::memcmp(head.kind, wanted, 8) != 0) return nullptr;
  } else if (featureKindCode(head) == kUnknownFeature) {
    printError("Unknown feature ID.\n");
    return nullptr;
  }
  const int64_t fileBytes = vorn::fileSize(fd.get());
  if (!headIsConsistent(head)) return nullptr;
  // A longer file is accepted; the bytes past totalSize are not read.
  if (fileBytes < head.totalSize) {
    printError("Error in reading features. count %ld size %ld\n", static_cast<long>(fileBytes),
               static_cast<long>(head.totalSize));
    return nullptr;
  }
  FeaturePtr f(static_cast<Feature*>(std::malloc(static_cast<size_t>(head.totalSize))));
  if (!f) {
    printError("Error of malloc in getFeature");
    return nullptr;
  }
  const long read = getFileData(fd.get(), f.get(), head.totalSize, 0, 0);
  // The head is read a second time with the block. If the file changed in between, the checks made
  // on the first head would not hold for this one.
  if (read != head.totalSize || std::memcmp(f.get(), &head, kFeatureHeadBytes) != 0) {
    printError("Error in reading features. count %ld size %ld\n", read, static_cast<long>(head.totalSize));
    return nullptr;
  }
  return f;
}

FeaturePtr readFeatures(const std::string& path, const char* kind) {
  FeaturePtr f = readFeatureBlock(path, kind);
  if (f && !hasKindLayout(*f)) return nullptr;
  return f;
}

bool writeFeatures(const std::string& path, const Feature& f) {
  ReplacingFile file(path);
  if (!file) {
    std::perror(path.c_str());
    return false;
  }
  // Takes totalSize bytes from f on, so f must be the head of a whole block, not a lone Feature
  // copy. A short write returns before commit().
  if (putFileData(file.fd(), &f, f.totalSize, 0, 0) != f.totalSize) return false;
  if (file.commit()) return true;
  std::perror(path.c_str());
  return false;
}

// The span points into the block and is void once addFeatureItem, cutFeatureItems or
// deleteFeatureItem moves it.
std::span<uint8_t> featurePrivate(Feature& f) {
  const int64_t size = privateBytes(f);
  if (size <= 0) return {};
  return {bytesOf(&f) + kFeatureHeadBytes + 4 * static_cast<size_t>(f.nBands), static_cast<size_t>(size)};
}

std::span<uint8_t> featureItem(Feature& f, int i) {
  if (i < 0 || i >= f.itemCount) return {};
  return {bytesOf(&f) + f.itemOffset + static_cast<size_t>(i) * f.itemSize, static_cast<size_t>(f.itemSize)};
}

void addFeatureItem(FeaturePtr& f, const void* item) {
  const size_t size = static_cast<size_t>(f->itemSize);
  // The item may lie in the block itself, which the reallocation may move.
  std::vector<uint8_t> copy(size, 0);
  // For a null item the copy stays zero, so a zeroed item is appended.
  if (item != nullptr && size > 0) std::memcpy(copy.data(), item, size);
  resize(f, int64_t{f->totalSize} + f->itemSize, "Error of realloc in addFeature.");
  // The old totalSize is where the new item goes, so the head is updated only afterwards: 448
  // becomes 556 with a third item of 108 bytes.
  if (size > 0) std::memcpy(bytesOf(f.get()) + f->totalSize, copy.data(), size);
  f->totalSize += f->itemSize;
  f->itemCount += 1;
}

// Also lengthens: an n above the count adds zeroed items. A negative n removes them all.
void cutFeatureItems(FeaturePtr& f, int n) {
  if (n < 0) n = 0;
  if (n == f->itemCount) return;
  const int64_t bytes = int64_t{f->itemOffset} + int64_t{n} * f->itemSize;
  const int old = f->itemCount;
  resize(f, bytes, "Error of realloc in cutFeature.");
  if (n > old)
    std::memset(bytesOf(f.get()) + f->itemOffset + static_cast<size_t>(old) * f->itemSize, 0,
                static_cast<size_t>(n - old) * f->itemSize);
  // Changed only after resize, so a failure leaves the head matching the old block.
  f->itemCount = n;
  f->totalSize = static_cast<int32_t>(bytes);
}

void deleteFeatureItem(FeaturePtr& f, int i) {
  if (i < 0 || i >= f->itemCount) return;
  uint8_t* items = bytesOf(f.get()) + f->itemOffset;
  const size_t size = static_cast<size_t>(f->itemSize);
  // The shift comes before resize, which may cut off the last item's bytes. When realloc cannot
  // shrink, resize keeps the old block and returns normally, so the shift needs no undoing.
  for (int k = i; k + 1 < f->itemCount; ++k) std::memmove(items + k * size, items + (k + 1) * size, size);
  const int64_t bytes = int64_t{f->itemOffset} + int64_t{f->itemCount - 1} * f->itemSize;
  resize(f, bytes, "Error of realloc in delFeatureItem.");
  f->itemCount -= 1;
  f->totalSize = static_cast<int32_t>(bytes);
}

}  // namespace vorn
