// The directory and element-table functions that other extensions call.
#include "fixture.h"

extern "C" {
void* getTiffDir(int fd);
void delTiffDir(void* dir);
int getTiffIFDCount(const void* dir);
const void* getTiffIFD(const void* dir, int n);
int getTiffByteOrder(const void* dir);
long getTiffImageWidth(const void* ifd);
long getTiffSamplePerPixel(const void* ifd);
long getTiffArrayElement(int fd, const void* ifd, int tag, int index, int byteOrder);
int getGeoTiffTiePoints(int fd, const void* ifd, int byteOrder, double* points);
long convertTiffOffsetLong(int type, unsigned value);
long getTiffInfo(int fd, int* ifdCount, unsigned char* header);
int getTiffColormap(int fd, const void* ifd, unsigned char* palette, int byteOrder);
void* getDicomHashTable(int fd, int* dataOffset);
void deleteDicomHashTable(void* table);
const unsigned char* getDicomEntry(const void* table, int group, int element, unsigned* length);
}

namespace vorn {
namespace {

TEST(Exports, TiffDirectoryThroughTheCInterface) {
  auto fd = test::openFixture("palette.tif");
  void* dir = getTiffDir(fd.get());
  ASSERT_NE(dir, nullptr);
  EXPECT_EQ(getTiffIFDCount(dir), 1);
  const void* ifd = getTiffIFD(dir, 0);
  EXPECT_EQ(getTiffImageWidth(ifd), 10);
  EXPECT_EQ(getTiffSamplePerPixel(ifd), 1);
  EXPECT_EQ(getTiffArrayElement(fd.get(), ifd, 258, 0, getTiffByteOrder(dir)), 8);
  EXPECT_EQ(getTiffArrayElement(fd.get(), ifd, 258, 1, getTiffByteOrder(dir)), -1);
  double points[6] = {};
  EXPECT_EQ(getGeoTiffTiePoints(fd.get(), ifd, getTiffByteOrder(dir), points), 6);
  EXPECT_DOUBLE_EQ(points[3], 300.0);
  EXPECT_EQ(getTiffIFD(dir, 1), nullptr);
  unsigned char palette[768] = {};
  EXPECT_EQ(getTiffColormap(fd.get(), ifd, palette, getTiffByteOrder(dir)), 768);
  EXPECT_EQ(palette[5 * 3 + 1], 250);
  int count = 0;
  EXPECT_GT(getTiffInfo(fd.get(), &count, nullptr), 10);
  EXPECT_EQ(count, 1);
  delTiffDir(dir);
  EXPECT_EQ(convertTiffOffsetLong(8, 0xffff), -1);  // SSHORT
  EXPECT_EQ(convertTiffOffsetLong(3, 0x1ffff), 0xffff);
}

TEST(Exports, DicomTableThroughTheCInterface) {
  auto fd = test::openFixture("plain.dcm");
  int offset = 0;
  void* table = getDicomHashTable(fd.get(), &offset);
  ASSERT_NE(table, nullptr);
  EXPECT_GT(offset, 0);
  unsigned length = 0;
  const unsigned char* rows = getDicomEntry(table, 0x0028, 0x0010, &length);
  ASSERT_NE(rows, nullptr);
  EXPECT_EQ(length, 2u);
  EXPECT_EQ(rows[0], 4);
  EXPECT_EQ(getDicomEntry(table, 0x0009, 0x0009, &length), nullptr);
  deleteDicomHashTable(table);
}

}  // namespace
}  // namespace vorn
