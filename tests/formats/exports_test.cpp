// The directory and element-table functions that other extensions call.
#include <unistd.h>

#include <cstring>

#include "fixture.h"
#include "formats/tiff_dir.h"
#include "support/app_fixture.h"
#include "vorn/tiff.h"

extern "C" {
// C linkage keeps parameter types out of the symbol names, so the linker cannot notice a
// declaration here that differs from its definition. A changed signature has to be changed in both
// places.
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
int putTiffColormap(int fd, const void* ifd, const unsigned char* palette, int byteOrder);
int writeTiffEntry(int fd, int byteOrder, const void* entry);
long writeTiffData(int fd, long offset, int byteOrder, long count, int width, const void* data);
int putTiffNextIFDEntry(int fd, int byteOrder, long offset, const void* ifd);
long getTiffStripOffsets(int fd, const void* ifd, int byteOrder, long* count);
long getTiffBits(const void* ifd);
int putTiffIFDEntry(int fd, void* dir, int tag, int type, unsigned count, const void* data);
// A page of -1 with a null record opens the file and creates the record; later calls pass that
// record back. Page 0 then means the page after the current one, and a number past the end selects
// the last page. The result is 0 when there is no next page.
int imgTiff(int fd, ImageHead* head, int page, void** formatData);
void tiffDestroy(RAMImage* image);
// On entry line is the wanted line; on return it is the first line of the block, and lines is how
// many the block holds. The caller frees the block with gmemFree.
unsigned char* getTiffBlock(RAMImage* image, int* line, int* lines);
int initTiff(int fd, int checkDisk, const ImageHead* head, int columns, int rows, int bands, int pixelType,
             const unsigned char* palette);
int gmemFree(void* block);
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
  // Tag 258 is BitsPerSample. With one sample only index 0 exists, so index 1 gives -1.
  EXPECT_EQ(getTiffArrayElement(fd.get(), ifd, 258, 0, getTiffByteOrder(dir)), 8);
  EXPECT_EQ(getTiffArrayElement(fd.get(), ifd, 258, 1, getTiffByteOrder(dir)), -1);
  double points[6] = {};
  // One tie point is six doubles, a raster position and then a model position, so points[3] is the
  // model X.
  EXPECT_EQ(getGeoTiffTiePoints(fd.get(), ifd, getTiffByteOrder(dir), points), 6);
  EXPECT_DOUBLE_EQ(points[3], 300.0);
  EXPECT_EQ(getTiffIFD(dir, 1), nullptr);
  unsigned char palette[768] = {};
  EXPECT_EQ(getTiffColormap(fd.get(), ifd, palette, getTiffByteOrder(dir)), 768);
  // The palette is interleaved by colour, three bytes an entry: this is the green of entry 5.
  EXPECT_EQ(palette[5 * 3 + 1], 250);
  int count = 0;
  EXPECT_GT(getTiffInfo(fd.get(), &count, nullptr), 10);
  EXPECT_EQ(count, 1);
  delTiffDir(dir);
  // The type decides how the low 16 bits are read: signed, 0xffff is -1; as an unsigned SHORT,
  // 0x1ffff loses its upper half and gives 65535.
  EXPECT_EQ(convertTiffOffsetLong(8, 0xffff), -1);  // SSHORT
  EXPECT_EQ(convertTiffOffsetLong(3, 0x1ffff), 0xffff);
}

TEST(Exports, TiffColormapWrittenBackThroughTheCInterface) {
  // A scratch copy, because the fixture itself must stay unchanged for the other tests.
  test::ScratchFile file(test::fileBytes(test::fixturePath("palette.tif")));
  void* dir = getTiffDir(file.fd());
  ASSERT_NE(dir, nullptr);
  const void* ifd = getTiffIFD(dir, 0);
  unsigned char palette[768] = {};
  ASSERT_EQ(getTiffColormap(file.fd(), ifd, palette, getTiffByteOrder(dir)), 768);
  palette[5 * 3 + 1] = 17;
  EXPECT_EQ(putTiffColormap(file.fd(), ifd, palette, getTiffByteOrder(dir)), 768);
  // Read through the same ifd, so this passes only if the new table lies where the existing entry
  // points.
  unsigned char back[768] = {};
  EXPECT_EQ(getTiffColormap(file.fd(), ifd, back, getTiffByteOrder(dir)), 768);
  EXPECT_EQ(std::memcmp(back, palette, sizeof palette), 0);
  EXPECT_EQ(getTiffBits(ifd), 8);
  long strips = 0;
  EXPECT_GT(getTiffStripOffsets(file.fd(), ifd, getTiffByteOrder(dir), &strips), 0);
  EXPECT_GE(strips, 1);
  delTiffDir(dir);
}

// A big-endian file: every entry written back in place leaves the file as it was, and its IFD
// written again at the end with the header pointed at it reads back alike.
TEST(Exports, TiffEntriesAndDirectoriesWrittenInTheFilesOrder) {
  const auto original = test::fileBytes(test::fixturePath("strips_be.tif"));
  test::ScratchFile file(original);
  void* dir = getTiffDir(file.fd());
  ASSERT_NE(dir, nullptr);
  const int order = getTiffByteOrder(dir);
  ASSERT_EQ(order, kTiffBigEndian);
  const auto* ifd = static_cast<const TiffIFD*>(getTiffIFD(dir, 0));
  ASSERT_GT(ifd->entries.size(), 5u);
  ::lseek(file.fd(), ifd->offset + 2, SEEK_SET);
  // writeTiffEntry continues at the descriptor's current position. The seek above skips the
  // two-byte entry count, and each 12-byte write leaves the position at the next entry, so nothing
  // in this loop may move it.
  for (const TiffEntry& e : ifd->entries) {
    // The 12-byte layout the C function expects, in host order. TiffEntry also carries raw bytes,
    // so its fields are copied out instead of passing its address.
    const struct {
      uint16_t tag, type;
      uint32_t count, value;
    } plain{e.tag, e.type, e.count, e.value};
    EXPECT_EQ(writeTiffEntry(file.fd(), order, &plain), 12);
  }
  EXPECT_EQ(test::fileBytes(file.path()), original);

  // TIFF wants a directory on an even offset, so an odd size is rounded up: 101 becomes 102.
  const long end = static_cast<long>(original.size() + original.size() % 2);
  EXPECT_EQ(putTiffNextIFDEntry(file.fd(), order, end, ifd), 1);
  const uint32_t first = static_cast<uint32_t>(end);
  // Bytes 4 to 7 of the header hold the offset of the first directory. The result is the position
  // after the data, 4 + 4 = 8.
  EXPECT_EQ(writeTiffData(file.fd(), 4, order, 1, 4, &first), 8);
  EXPECT_EQ(first, static_cast<uint32_t>(end));  // the caller's value is left in host order
  void* moved = getTiffDir(file.fd());
  ASSERT_NE(moved, nullptr);
  const auto* again = static_cast<const TiffIFD*>(getTiffIFD(moved, 0));
  EXPECT_EQ(again->offset, static_cast<uint32_t>(end));
  ASSERT_EQ(again->entries.size(), ifd->entries.size());
  for (size_t i = 0; i < ifd->entries.size(); ++i) {
    // Only the directory moved, so offsets to values stored outside it must stay the same.
    EXPECT_EQ(again->entries[i].value, ifd->entries[i].value) << again->entries[i].tag;
    // The raw bytes also show whether short values kept their place and byte order within the
    // four-byte field.
    EXPECT_EQ(std::memcmp(again->entries[i].raw, ifd->entries[i].raw, 4), 0) << again->entries[i].tag;
  }
  EXPECT_EQ(getTiffImageWidth(again), getTiffImageWidth(ifd));
  delTiffDir(moved);
  delTiffDir(dir);
}

// One IFD read into one block holds what the directory holds, serves the tag accessors and is
// written back byte for byte; what cannot be read says which step failed and why.
TEST(Exports, TiffIFDBlocksReadOneDirectory) {
  const auto original = test::fileBytes(test::fixturePath("strips_be.tif"));
  test::ScratchFile file(original);
  void* dir = getTiffDir(file.fd());
  ASSERT_NE(dir, nullptr);
  const int order = getTiffByteOrder(dir);
  // Two types share this name: the directory's own in vorn and the global one for a single block.
  // The qualifiers keep them apart.
  const auto* known = static_cast<const vorn::TiffIFD*>(getTiffIFD(dir, 0));
  ::TiffIFD* block = getTiffNextIFDEntry(file.fd(), order, static_cast<long>(known->offset));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->offset, known->offset);
  EXPECT_EQ(block->next, 0u);
  ASSERT_EQ(block->entryCount, known->entries.size());
  // The entries lie inside the block, so the one gmemFree below releases everything.
  const TiffIFDEntry* entries = TIFF_IFD_ENTRIES(block);
  for (size_t i = 0; i < known->entries.size(); ++i) {
    EXPECT_EQ(entries[i].tag, known->entries[i].tag);
    EXPECT_EQ(entries[i].count, known->entries[i].count);
    EXPECT_EQ(entries[i].value, known->entries[i].value) << entries[i].tag;
  }
  // The accessors take a void pointer and get a block here but a directory's IFD elsewhere, so
  // they must cope with both layouts.
  EXPECT_EQ(getTiffImageWidth(block), 13);
  EXPECT_EQ(getTiffArrayElement(file.fd(), block, 258, 2, order), 8);  // three SHORTs out of line
  EXPECT_EQ(getTiffArrayElement(file.fd(), block, 277, 0, order), 3);  // one SHORT in the value field
  EXPECT_EQ(putTiffNextIFDEntry(file.fd(), order, static_cast<long>(block->offset), block), 1);
  EXPECT_EQ(file.bytes(), original);
  gmemFree(block);
  delTiffDir(dir);

  struct Case {
    int fd;
    long offset;
    const char* says;
  };
  // At one byte before the end, not even the two-byte entry count can be read. A negative offset
  // or a bad descriptor fails earlier, in the seek, and the message carries the system's reason.
  for (const Case c : {Case{file.fd(), static_cast<long>(original.size()) - 1,
                            "Error: read in getNextIFDEntry: the file ends early\n"},
                       Case{file.fd(), 436, "Error: read in getNextIFDEntry: the file ends early\n"},
                       Case{file.fd(), -4, "Error: lseek in getNextIFDEntry: Invalid argument\n"},
                       Case{-1, 8, "Error: lseek in getNextIFDEntry: Bad file descriptor\n"}}) {
    // A new capture for each case, so that the text compared is that case's message alone.
    testing::ConsoleCapture console;
    EXPECT_EQ(getTiffNextIFDEntry(c.fd, order, c.offset), nullptr) << c.offset;
    EXPECT_EQ(console.text(), c.says) << c.offset;
  }
}

TEST(Exports, TiffPagesBlocksAndNewFilesThroughTheCInterface) {
  auto fd = test::openFixture("pages.tif");
  ImageHead head = test::blankHead();
  void* record = nullptr;
  ASSERT_EQ(imgTiff(fd.get(), &head, -1, &record), 1);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(head.columns, 5);
  EXPECT_EQ(imgTiff(fd.get(), &head, 0, &record), 1);  // the next page
  EXPECT_EQ(head.columns, 8);
  EXPECT_EQ(imgTiff(fd.get(), &head, 7, &record), 1);  // past the last: the last
  EXPECT_EQ(head.columns, 2);
  EXPECT_EQ(imgTiff(fd.get(), &head, 0, &record), 0);
  // tiffDestroy takes an image, so a zeroed one carries the head and record. It clears formatData,
  // which lets the holder serve again for the second record below.
  RAMImage holder{};
  holder.imageHead = head;
  holder.formatData = record;
  tiffDestroy(&holder);
  EXPECT_EQ(holder.formatData, nullptr);

  int err = 0;
  RAMImage* image = openRAMImage(nullptr, test::fixturePath("strips.tif").c_str(), nullptr, nullptr, &err);
  ASSERT_NE(image, nullptr);
  int line = 1, lines = 0;
  unsigned char* block = getTiffBlock(image, &line, &lines);
  ASSERT_NE(block, nullptr);
  EXPECT_LE(line, 1);
  EXPECT_GT(line + lines, 1);
  const auto want = test::expected("strips");
  const size_t row = static_cast<size_t>(image->imageHead.recordBytes);
  EXPECT_EQ(std::memcmp(block + (1 - line) * row, want.data() + row, row), 0);
  gmemFree(block);
  closeRAMImage(image, nullptr);

  test::ScratchFile file({});
  ImageHead made = test::blankHead();
  // Seven columns, three rows and two bands, all different, so that a swapped pair would show when
  // the file is read back.
  EXPECT_EQ(initTiff(file.fd(), 0, &made, 7, 3, 2, PIXEL_USHORT, nullptr), 8);
  ImageHead back = test::blankHead();
  void* described = nullptr;
  ASSERT_EQ(imgTiff(file.fd(), &back, -1, &described), 1);
  EXPECT_EQ(back.columns, 7);
  EXPECT_EQ(back.rows, 3);
  EXPECT_EQ(back.bands, 2);
  EXPECT_EQ(back.pixelType, PIXEL_USHORT);
  holder.imageHead = back;
  holder.formatData = described;
  tiffDestroy(&holder);
}

TEST(Exports, RationalElementsAreNumeratorAndDenominatorOfTheFirstValue) {
  test::ScratchFile file(test::fileBytes(test::fixturePath("strips.tif")));
  void* dir = getTiffDir(file.fd());
  ASSERT_NE(dir, nullptr);
  // Two rationals, -1/3 and 5/7. The count of 2 passed below counts pairs, so all four integers
  // are used.
  const int32_t values[] = {-1, 3, 5, 7};
  ASSERT_EQ(putTiffIFDEntry(file.fd(), dir, 40000, 10, 2, values), 1);  // SRATIONAL
  const void* ifd = getTiffIFD(dir, 0);
  const int order = getTiffByteOrder(dir);
  EXPECT_EQ(getTiffArrayElement(file.fd(), ifd, 40000, 0, order), -1);
  EXPECT_EQ(getTiffArrayElement(file.fd(), ifd, 40000, 1, order), 3);
  // Index 2 does not go on to the 5 of the second rational. This -1 means no such element, while
  // the -1 at index 0 is the numerator itself.
  EXPECT_EQ(getTiffArrayElement(file.fd(), ifd, 40000, 2, order), -1);
  delTiffDir(dir);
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
  // Rows is a two-byte value stored low byte first, so the first byte alone gives 4.
  EXPECT_EQ(rows[0], 4);
  EXPECT_EQ(getDicomEntry(table, 0x0009, 0x0009, &length), nullptr);
  deleteDicomHashTable(table);
}

}  // namespace
}  // namespace vorn
