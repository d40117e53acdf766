/*
 * Checks the pixel table: sorted tuples with one byte per band, a count for each tuple, and an
 * index from a tuple's first byte to the range of tuples that begin with it. One small table
 * exists twice, built in memory and laid out as file bytes, and each must lead to the other. The
 * damage cases alter those bytes, and most of their offsets are worked out from the same layout.
 * Loading reports a failure as text, so those tests compare messages and not return values.
 */
#include "features/ptable.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>

#include "core/bytes.h"
#include "core/failure.h"
#include "core/file.h"
#include "support/files.h"

namespace vorn {
namespace {

using testing::failureText;
using testing::fileBytes;
using testing::writeBytes;

std::string tempPath(const char* name) {
  return ::testing::TempDir() + "vorn_ptable_" + name;
}

// Three-band table of four tuples; room for six, so capacity and count differ.
PTable sample() {
  const int32_t bands[] = {2, 0, 1};
  PTable t = createPTable(6, bands);
  // Four tuples of three bytes in ascending order, as the search and the loader require: (10,0,5),
  // (10,255,255), (11,0,0), (200,0,0).
  const uint8_t data[] = {10, 0, 5, 10, 255, 255, 11, 0, 0, 200, 0, 0};
  std::memcpy(t.tuples.data(), data, sizeof data);
  t.count = 4;
  t.counts[0] = 3;
  // The file stores counts in 16 bits, so this one is written as 65535 and does not wrap to 4464.
  t.counts[1] = 70000;  // more than a file holds
  t.counts[2] = 1;
  t.counts[3] = 65535;
  // Comes last, since the index describes the tuples and the count set above.
  indexFirstBytes(t);
  return t;
}

// The same table as the file must hold it, field by field.
std::vector<uint8_t> handBuilt() {
  // The tuples start at h = 4 * 3 + 2080 = 2092. With 12 bytes of tuples and 8 of counts the file
  // has 2112 bytes.
  const int nb = 3, n = 4, h = 4 * nb + 2080;
  std::vector<uint8_t> b(h + n * nb + 2 * n);
  std::memcpy(b.data(), "PTABLEHD", 8);
  auto put = [&](size_t at, int32_t v) { std::memcpy(b.data() + at, &v, 4); };
  put(8, h);
  // The capacity word equals the count: the two spare places of the table are not saved, so it
  // reads back with room for 4.
  put(12, n);
  put(16, n);
  // A byte that begins no tuple has first -1 and last -2. The last lies below the first, so the
  // range is empty.
  for (int v = 0; v < 256; ++v) {
    put(20 + 4 * v, -1);
    put(1044 + 4 * v, -2);
  }
  // Byte 10 begins tuples 0 and 1, so its range is 0 to 1; bytes 11 and 200 have one tuple each.
  put(20 + 4 * 10, 0);
  put(1044 + 4 * 10, 1);
  put(20 + 4 * 11, 2);
  put(1044 + 4 * 11, 2);
  put(20 + 4 * 200, 3);
  put(1044 + 4 * 200, 3);
  put(2076, nb);
  put(2080, 2);
  put(2084, 0);
  put(2088, 1);
  const uint8_t tuples[] = {10, 0, 5, 10, 255, 255, 11, 0, 0, 200, 0, 0};
  std::memcpy(b.data() + h, tuples, sizeof tuples);
  const uint16_t counts[] = {3, 65535, 1, 65535};
  std::memcpy(b.data() + h + sizeof tuples, counts, sizeof counts);
  return b;
}

// Closes the descriptor on return, so the caller can read the file at once. A failed ASSERT leaves
// only this function, not the test that called it.
void save(const std::string& path, const PTable& t) {
  UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600));
  ASSERT_TRUE(fd);
  ASSERT_TRUE(putPTable(fd.get(), t));
}

std::string failureOf(const std::string& path) {
  return failureText([&] { getPTable(path); });
}

TEST(PixelTable, FileIsTheHandBuiltBytes) {
  const std::string path = tempPath("table.pt");
  save(path, sample());
  EXPECT_EQ(fileBytes(path), handBuilt());
  const PTable back = getPTable(path);
  EXPECT_EQ(back.capacity, 4);
  EXPECT_EQ(back.count, 4);
  EXPECT_EQ(back.bands, (std::vector<int32_t>{2, 0, 1}));
  EXPECT_EQ(back.counts[1], 65535u);
  EXPECT_EQ(back.first, sample().first);
  ::unlink(path.c_str());
}

TEST(PixelTable, SearchUsesTheFirstByteIndex) {
  const PTable t = sample();
  // 12 begins no tuple, so its range is empty. (10,0,6) finds a range through its first byte, yet
  // no tuple there matches in full.
  const uint8_t a[] = {10, 0, 5}, b[] = {10, 255, 255}, c[] = {200, 0, 0}, none[] = {12, 0, 0},
                near[] = {10, 0, 6};
  EXPECT_EQ(searchPTable(t, a), 0);
  EXPECT_EQ(searchPTable(t, b), 1);
  EXPECT_EQ(searchPTable(t, c), 3);
  EXPECT_EQ(searchPTable(t, none), -1);
  EXPECT_EQ(searchPTable(t, near), -1);
}

TEST(PixelTable, EmptyTable) {
  const int32_t bands[] = {0};
  const PTable t = createPTable(0, bands);
  const std::string path = tempPath("empty.pt");
  save(path, t);
  // One band and no tuples leave just the head, 2080 + 4 = 2084 bytes.
  EXPECT_EQ(fileBytes(path).size(), 2084u);
  const PTable back = getPTable(path);
  EXPECT_EQ(back.count, 0);
  const uint8_t key[] = {7};
  EXPECT_EQ(searchPTable(back, key), -1);
  ::unlink(path.c_str());
}

TEST(PixelTable, DamagedFilesAreRefused) {
  const std::vector<uint8_t> good = handBuilt();
  auto with = [&](size_t at, int32_t v) {
    std::vector<uint8_t> b = good;
    std::memcpy(b.data() + at, &v, 4);
    return b;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<uint8_t> unsorted = good;
  // Swaps tuples 0 and 1. Both begin with 10, so the index still fits and only a check of the full
  // order can notice.
  std::swap_ranges(unsorted.begin() + 2092, unsorted.begin() + 2095,
                   unsorted.begin() + 2095);  // same first byte
  // Each case breaks one agreement: a count of 5 would need 2092 + 15 + 10 = 2117 bytes where 2112
  // exist, index 7 points past four tuples, and byte 12 gets a first tuple although none begins
  // with it.
  const std::vector<Case> cases = {
      {"tuples cut off", std::vector<uint8_t>(good.begin(), good.end() - 1)},
      {"only the head", std::vector<uint8_t>(good.begin(), good.begin() + 2084)},
      {"tuple offset", with(8, 2100)},
      {"count beyond the file", with(16, 5)},
      {"capacity word differs", with(12, 9)},
      {"negative count", with(16, -4)},
      {"band count", with(2076, 0)},
      {"index out of range", with(20 + 4 * 11, 7)},
      {"index of an absent byte", with(20 + 4 * 12, 0)},
      {"unsorted tuples", unsorted},
  };
  const std::string path = tempPath("damaged.pt");
  for (const Case& c : cases) {
    writeBytes(path, c.bytes);
    // Any damage gives the same message with the id found in the file, even when the id itself is
    // right.
    EXPECT_EQ(failureOf(path), "Wrong PTABLE file ID PTABLEHD.\n") << c.what;
  }
  std::vector<uint8_t> feature = good;
  std::memcpy(feature.data(), "STATFTUR", 8);
  writeBytes(path, feature);
  EXPECT_EQ(failureOf(path), "Wrong PTABLE file ID STATFTUR.\n");
  // The file ends inside the id, and the message shows just the two bytes that were there.
  writeBytes(path, {'P', 'T'});
  EXPECT_EQ(failureOf(path), "Wrong PTABLE file ID PT.\n");
  ::unlink(path.c_str());
  // The file is gone by now, so opening fails, which has its own message with the path.
  EXPECT_EQ(failureOf(path), "Error in open table:" + path + "\n");
}

}  // namespace
}  // namespace vorn
