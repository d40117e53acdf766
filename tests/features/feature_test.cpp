/*
 * Checks feature blocks, each a single stretch of memory that is also the exact content of its
 * file: a 28-byte head, the band numbers, an optional private area and items of equal size. One
 * file is built byte by byte, and the same block made through the interface must equal it in
 * memory, on disk and after reading. The damage cases start from those bytes too, so a change of
 * the layout has to be made in both builders. Calls that resize a block return the pointer to go
 * on with, and the tests drop the old one.
 */
#include "features/feature.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "core/bytes.h"
#include "core/file.h"
#include "support/files.h"

namespace vorn {
namespace {

using testing::fileBytes;
using testing::writeBytes;

std::string tempPath(const char* name) {
  return ::testing::TempDir() + "vorn_features_" + name;
}

// Copies the block from its head for totalSize bytes, which works because bands, private area and
// items follow the head without a gap in memory.
std::vector<uint8_t> blockBytes(const Feature* f) {
  const auto* p = reinterpret_cast<const uint8_t*>(f);
  return {p, p + f->totalSize};
}

// An "EIGENID" file of two bands and one item, byte by byte: head, bands, private area, item.
std::vector<uint8_t> handBuiltEigen() {
  // For two bands the private area has 8 * 2 + 516 = 532 bytes and an item 4 * 2 + 12 = 20. The
  // item therefore starts at 28 + 8 + 532 = 568 and the file has 588 bytes.
  const int nb = 2, privateSize = 8 * nb + 516, itemSize = 4 * nb + 12;
  // The vector starts zeroed, so whatever is not set below is expected to be zero in the real
  // block as well.
  std::vector<uint8_t> b(28 + 4 * nb + privateSize + itemSize);
  // Eight bytes take the seven letters and the terminator, which the kind[7] check relies on.
  std::memcpy(b.data(), "EIGENID", 8);
  auto put = [&](size_t at, int32_t v) { putField(&b[at], v, Endian::little); };
  // The head words in order: total size, item offset, item size, item count, band count. The band
  // numbers 3 and 0 follow at 28.
  put(8, static_cast<int32_t>(b.size()));
  put(12, 28 + 4 * nb + privateSize);
  put(16, itemSize);
  put(20, 1);
  put(24, nb);
  put(28, 3);
  put(32, 0);
  // The private area begins at 36, right after the two bands.
  std::memcpy(&b[36], "source", 6);
  put(36 + 512, 1);
  const size_t item = 28 + 4 * nb + privateSize;
  put(item, 0);
  putField(&b[item + 4], 3.0f, Endian::little);
  putField(&b[item + 8], 75.0f, Endian::little);
  return b;
}

// Makes the hand-built block through the interface. The item's first word is not written, so it
// has to be zero already. The returned pointer owns the block.
FeaturePtr eigenFromCode() {
  const int32_t bands[] = {3, 0};
  std::vector<uint8_t> priv(8 * 2 + 516);
  std::memcpy(priv.data(), "source", 6);
  putField<int32_t>(&priv[512], 1, Endian::little);
  FeaturePtr f = makeFeature("EIGENID", bands, 4 * 2 + 12, 1, priv.data(), static_cast<int>(priv.size()));
  const float pair[2] = {3.0f, 75.0f};  // host order is little-endian
  std::memcpy(featureItem(*f, 0).data() + 4, pair, sizeof pair);
  return f;
}

TEST(FeatureFile, EigenBlockIsTheHandBuiltFile) {
  const FeaturePtr f = eigenFromCode();
  // Memory is compared before the file, so a failure tells a wrong block from a wrong write.
  EXPECT_EQ(blockBytes(f.get()), handBuiltEigen());
  const std::string path = tempPath("eigen.ftr");
  ASSERT_EQ(putFeatures(path.c_str(), f.get()), 1);
  EXPECT_EQ(fileBytes(path), handBuiltEigen());
  Feature* back = getFeatures(path.c_str(), "EIGENID");
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(blockBytes(back), handBuiltEigen());
  EXPECT_EQ(back->kind[7], '\0');
  EXPECT_EQ(getFeatureInfo(back, 5), 2);
  EXPECT_EQ(getFeatureBand(back, 0), 3);
  EXPECT_EQ(getFeatureBand(back, -1), -1);
  EXPECT_EQ(getFeatureBand(back, 2), -1);
  freeFeature(back);
  // A kind acts as a filter: a sound file of another kind gives nullptr, while a null kind accepts
  // it.
  EXPECT_EQ(getFeatures(path.c_str(), "STATFTUR"), nullptr);
  Feature* any = getFeatures(path.c_str(), nullptr);
  EXPECT_NE(any, nullptr);
  freeFeature(any);
  ::unlink(path.c_str());
}

TEST(FeatureFile, PrivateAreaAndItems) {
  const int bands[] = {0, 1, 2};
  Feature* f = newFeature("ISOFEATU", bands, 3, 60, 3, nullptr, 0);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->itemOffset, 28 + 12);
  EXPECT_EQ(getFeaturePrivate(f), nullptr);
  EXPECT_EQ(getFeatureItem(f, 3), nullptr);
  // Fills each item with its own letter so that the moves show: after deleting item 0 the rest are
  // all 'b' and all 'c'.
  for (int i = 0; i < 3; ++i) std::memset(getFeatureItem(f, i), 'a' + i, 60);
  f = delFeatureItem(f, 0);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->itemCount, 2);
  EXPECT_EQ(static_cast<char*>(getFeatureItem(f, 0))[0], 'b');
  EXPECT_EQ(static_cast<char*>(getFeatureItem(f, 1))[59], 'c');
  f = addFeature(f, getFeatureItem(f, 1));  // a copy of an item of the block itself
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(static_cast<char*>(getFeatureItem(f, 2))[30], 'c');
  f = delFeatureItem(f, 2);
  const int before = f->totalSize;
  // A null source adds an item of zeros, and the block grows by exactly one item of 60 bytes.
  f = addFeature(f, nullptr);
  EXPECT_EQ(f->totalSize, before + 60);
  EXPECT_EQ(static_cast<char*>(getFeatureItem(f, 2))[10], 0);
  // Cutting to the present count changes nothing and returns the same pointer. A negative count
  // acts as 0, which leaves head and bands.
  Feature* same = cutFeature(f, f->itemCount);
  EXPECT_EQ(same, f);
  f = cutFeature(f, -3);
  EXPECT_EQ(f->itemCount, 0);
  EXPECT_EQ(f->totalSize, f->itemOffset);
  // A count above the present one grows the block. The new items must read as zero even though
  // letters stood there before the cut.
  f = cutFeature(f, 2);
  EXPECT_EQ(static_cast<char*>(getFeatureItem(f, 1))[0], 0);
  freeFeature(f);

  // Without data but with a size, the private area exists and is zeroed, unlike size 0 above,
  // where there is none.
  Feature* g = newFeature("STATFTUR", bands, 3, 108, 0, nullptr, 192);
  ASSERT_NE(getFeaturePrivate(g), nullptr);
  EXPECT_EQ(static_cast<char*>(getFeaturePrivate(g))[191], 0);
  const char text[] = "longer than the area";
  Feature* tiny = newFeature("STATFTUR", bands, 1, 0, 0, nullptr, 4);
  // The area keeps the size it was made with: only the first 4 bytes are copied, and the items
  // still start at 28 + 4 + 4 = 36.
  setFeaturePrivate(tiny, text, sizeof text);
  EXPECT_EQ(std::memcmp(getFeaturePrivate(tiny), "long", 4), 0);
  EXPECT_EQ(tiny->itemOffset, 28 + 4 + 4);
  freeFeature(tiny);
  freeFeature(g);
}

// Each damaged head is refused; the good file is the hand-built one above.
TEST(FeatureFile, DamagedFilesAreRefused) {
  const std::vector<uint8_t> good = handBuiltEigen();
  // Copies the good file and replaces one 32-bit word, so a case has a single cause for its
  // refusal.
  auto with = [&](size_t at, int32_t v) {
    std::vector<uint8_t> b = good;
    std::memcpy(b.data() + at, &v, sizeof v);  // host order is little-endian
    return b;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  // Sizes have to agree with each other, not just be plausible: adding 20 to the total claims one
  // more item than the count, and offset 30 lies before the bands end at 36. With 0x7fffffff items
  // of 20 bytes the product wraps to -20 in 32 bits.
  const std::vector<Case> cases = {
      {"shorter than its size", std::vector<uint8_t>(good.begin(), good.end() - 1)},
      {"shorter than a head", std::vector<uint8_t>(good.begin(), good.begin() + 20)},
      {"no bands", with(24, 0)},
      {"too many bands", with(24, 8193)},
      {"negative count", with(20, -1)},
      {"size not of the items", with(8, static_cast<int32_t>(good.size()) + 20)},
      {"item offset inside the bands", with(12, 30)},
      {"wrapping size", with(20, 0x7fffffff)},
      {"unknown kind",
       [&] {
         std::vector<uint8_t> b = good;
         b[0] = 'X';
         return b;
       }()},
  };
  const std::string path = tempPath("damaged.ftr");
  for (const Case& c : cases) {
    writeBytes(path, c.bytes);
    EXPECT_EQ(getFeatures(path.c_str(), nullptr), nullptr) << c.what;
  }
  // The unchanged bytes at the same path must load, which shows that the damage caused the
  // refusals above.
  writeBytes(path, good);
  Feature* ok = getFeatures(path.c_str(), nullptr);
  EXPECT_NE(ok, nullptr);
  freeFeature(ok);
  ::unlink(path.c_str());
  EXPECT_EQ(getFeatures(path.c_str(), nullptr), nullptr);
}

// The container reads any block whose sizes describe it; only the applications that use the
// items ask for the kind's own item size and private area.
TEST(FeatureFile, BlocksOfOtherLayoutsReadBackAsWritten) {
  const int32_t bands[] = {0, 1};
  const char note[8] = {'n', 'o', 't', 'e'};
  struct Case {
    const char* kind;
    int itemSize;
    const void* privateData;
    int privateSize;
  };
  // None of these has its kind's own layout; an "EIGENID" of two bands, for example, would need
  // items of 20 bytes and a private area of 532. getFeatures accepts them, readFeatures returns
  // nullptr.
  const Case cases[] = {{"EIGENID", 16, nullptr, 0}, {"STATFTUR", 108, note, 8}, {"ISOFEATU", 4, nullptr, 0}};
  const std::string path = tempPath("layout.ftr");
  for (const Case& c : cases) {
    Feature* f = newFeature(c.kind, bands, 2, c.itemSize, 2, c.privateData, c.privateSize);
    ASSERT_NE(f, nullptr);
    // Marks the second item, so a lost or shifted item would show in the comparison.
    std::memset(getFeatureItem(f, 1), 0x5a, static_cast<size_t>(c.itemSize));
    ASSERT_EQ(putFeatures(path.c_str(), f), 1) << c.kind;
    Feature* back = getFeatures(path.c_str(), c.kind);
    ASSERT_NE(back, nullptr) << c.kind;
    EXPECT_EQ(blockBytes(back), blockBytes(f)) << c.kind;
    EXPECT_EQ(readFeatures(path, c.kind), nullptr) << c.kind;
    freeFeature(back);
    freeFeature(f);
  }
  // A block of the kind's own layout reads back for both.
  writeBytes(path, handBuiltEigen());
  EXPECT_NE(readFeatures(path, "EIGENID"), nullptr);
  ::unlink(path.c_str());
}

TEST(FeatureFile, ChunkedTransfers) {
  const std::string path = tempPath("chunks.bin");
  std::vector<uint8_t> data(70000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7);
  UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600));
  ASSERT_TRUE(fd);
  EXPECT_EQ(putFileData(fd.get(), data.data(), 70000, 0, 0), 70000);
  std::vector<uint8_t> back(70000);
  EXPECT_EQ(getFileData(fd.get(), back.data(), 70000, 0, 1), 70000);
  EXPECT_EQ(back, data);
  // Past the end only complete pieces count, and the process goes on.
  EXPECT_EQ(getFileData(fd.get(), back.data(), 70000, 40000, 1), 0);
  // From 40000 on just 30000 of the 70000 bytes are left. Asking for 70000 counts as 0 because the
  // piece is incomplete; asking for exactly the rest gets it.
  EXPECT_EQ(getFileData(fd.get(), back.data(), 30000, 40000, 1), 30000);
  ::unlink(path.c_str());
}

TEST(FeatureFile, WriteToAMissingFolderFails) {
  const FeaturePtr f = eigenFromCode();
  // A failed write is told by the result 0, against 1 for the block written earlier.
  EXPECT_EQ(putFeatures("/nonexistent-folder/x.ftr", f.get()), 0);
}

}  // namespace
}  // namespace vorn
