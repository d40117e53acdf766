// The generic layouts a format names in its record, exercised through small test formats:
// whole images, blocks of rows, bottom-up padded rows, volumes, and format data with its own
// destructor.
#include <fcntl.h>

#include <vector>

#include "core/file.h"
#include "store/format.h"
#include "support.h"

namespace vorn::test {
namespace {

constexpr int kWholeType = 40;
constexpr int kBlockType = 41;
constexpr int kBottomUpType = 42;
constexpr int kBlockRows = 4;

// Counts calls to writeWhole. It outlives a test, so a test sets it to 0 before measuring.
int wholeWrites = 0;

// Whole image: the file holds rows × columns bytes of band 0 from dataOffset.
void readWhole(RAMImage* image) {
  // Loading fills the cache with the same call that callers use to change samples. The first flush
  // in the whole-image test still expects no write, so these puts must not count as changes.
  const ImageHead& head = image->imageHead;
  std::vector<unsigned char> row(head.columns);
  for (int line = 0; line < head.rows; ++line) {
    readExactly(image->fd, row.data(), row.size(),
                head.dataOffset + static_cast<int64_t>(line) * head.columns);
    putByteBILData(image, line, 0, head.columns, 0, row.data());
  }
}

// Stops at the first row that fails and reports false; the rows before it are already in the file
// by then.
bool writeWhole(RAMImage* image) {
  ++wholeWrites;
  const ImageHead& head = image->imageHead;
  std::vector<unsigned char> row(head.columns);
  for (int line = 0; line < head.rows; ++line) {
    getByteBILData(image, line, 0, head.columns, 0, row.data());
    if (!writeAll(image->fd, row.data(), row.size(),
                  head.dataOffset + static_cast<int64_t>(line) * head.columns)) {
      return false;
    }
  }
  return true;
}

int blockReads = 0;

void readBlock(RAMImage* image, int line, int* firstLine, int* lineCount, std::vector<uint8_t>& block) {
  ++blockReads;
  const ImageHead& head = image->imageHead;
  *firstLine = line / kBlockRows * kBlockRows;
  *lineCount = std::min(kBlockRows, head.rows - *firstLine);
  // A record here holds all bands of one line, so lines times recordBytes is the full block and
  // the file offset is a multiple of the same size.
  block.resize(static_cast<size_t>(*lineCount) * head.recordBytes);
  readExactly(image->fd, block.data(), block.size(),
              head.dataOffset + int64_t{*firstLine} * head.recordBytes);
}

void registerTestFormats() {
  // The format records are static because setFormatOps receives their addresses and they must
  // outlive this call. SetUp runs the function before each test, and later calls hand over the
  // same records again.
  static const FormatOps whole{
      .name = "whole", .layout = Layout::wholeImage, .readImage = readWhole, .writeImage = writeWhole};
  // readBlock delivers the bytes as they stand in the file; swapSamples leaves the change to host
  // order to the layout code.
  static const FormatOps blocks{
      .name = "blocks", .layout = Layout::rowBlocks, .swapSamples = true, .readBlock = readBlock};
  static const FormatOps bottomUp{.name = "bottom-up", .layout = Layout::bottomUpRows, .swapSamples = true};
  // The record rule decides recordBytes: allBands gives 3 × 2 × 2 = 12 bytes in the block test,
  // and allBandsPadded rounds 9 up to 12 in the bottom-up test.
  setImageTypeRule(kBlockType, {.name = "blocks", .record = Record::allBands});
  setImageTypeRule(kBottomUpType, {.name = "bottom-up", .record = Record::allBandsPadded});
  setFormatOps(kWholeType, &whole);
  setFormatOps(kBlockType, &blocks);
  setFormatOps(kBottomUpType, &bottomUp);
}

class Layouts : public ::testing::Test {
 protected:
  void SetUp() override { registerTestFormats(); }
  // Runs before the members are destroyed, so the images are closed while the scratch directory
  // still exists.
  void TearDown() override { closeAll(); }

  // A raw file of the given bytes, opened with the description head (data from offset 0).
  RAMImage* open(ImageHead head, const std::vector<uint8_t>& bytes) {
    // head is a copy, so the new path and offset do not reach the caller. The counter gives each
    // file of a test its own name.
    std::snprintf(head.path, sizeof head.path, "%s", dir.file("f" + std::to_string(++made)).c_str());
    head.dataOffset = 0;
    {
      // The inner scope closes this descriptor before the store opens the file by its path.
      const UniqueFd fd(::open(head.path, O_RDWR | O_CREAT, 0600));
      writeAll(fd.get(), bytes.data(), bytes.size(), 0);
    }
    int err = -1;
    RAMImage* image = openRAMImage(nullptr, head.path, &head, nullptr, &err);
    // A fatal assertion cannot be used in a function that returns a value, so after a failed open
    // the test goes on with a null image.
    EXPECT_NE(image, nullptr) << ramimgError(err);
    return image;
  }

  // Reads through a descriptor of its own, so it shows what has reached the file and not what the
  // cache holds.
  std::vector<uint8_t> contents(const RAMImage* image) {
    const UniqueFd fd(::open(image->imageHead.path, O_RDONLY));
    std::vector<uint8_t> bytes(static_cast<size_t>(fileSize(fd.get())));
    readExactly(fd.get(), bytes.data(), bytes.size(), 0);
    return bytes;
  }

  ScratchDir dir;
  int made = 0;
};

TEST_F(Layouts, AWholeImageIsReadOnceAndWrittenOncePerFlush) {
  std::vector<uint8_t> bytes(300 * 200);
  // Since 253 does not divide the row length of 200, neighbouring rows differ and a wrong row
  // offset shows.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i % 253);
  RAMImage* image = open(describe("", kWholeType, PIXEL_BYTE, 300, 200, 1), bytes);
  EXPECT_EQ(image->linesPerBand, 300);  // every line stays in the cache
  unsigned char value = 0;
  getByteBILData(image, 299, 199, 1, 0, &value);
  EXPECT_EQ(value, bytes.back());
  wholeWrites = 0;
  flushRAMImage(image);
  EXPECT_EQ(wholeWrites, 0);  // reading changed nothing
  // The two changed lines lie far apart, yet one flush must call the writer once, because
  // writeWhole stores every row.
  const unsigned char seven = 7;
  putByteBILData(image, 3, 4, 1, 0, &seven);
  putByteBILData(image, 200, 4, 1, 0, &seven);
  flushRAMImage(image);
  EXPECT_EQ(wholeWrites, 1);
  EXPECT_EQ(contents(image)[3 * 200 + 4], 7);
  EXPECT_EQ(contents(image)[200 * 200 + 4], 7);
}

TEST_F(Layouts, BlocksFillEveryLineTheyHoldInHostOrder) {
  const int rows = 10, columns = 3, bands = 2;
  std::vector<uint8_t> bytes(static_cast<size_t>(rows) * columns * bands * 2);
  for (size_t i = 0; i < bytes.size() / 2; ++i) {
    // There are 10 × 3 × 2 = 60 samples, so each index fits in the low byte and the high byte
    // stays 0.
    bytes[2 * i] = 0;  // big-endian samples of value i
    bytes[2 * i + 1] = static_cast<uint8_t>(i);
  }
  // The file is big-endian, so swap must be set just when the host is little-endian.
  RAMImage* image = open(describe("", kBlockType, PIXEL_USHORT, rows, columns, bands,
                                  std::endian::native == std::endian::little),
                         bytes);
  EXPECT_EQ(image->imageHead.recordBytes, columns * bands * 2);
  blockReads = 0;
  EXPECT_EQ(getFloatPixelValue(image, 2, 5, 1), 5 * 6 + 2 * 2 + 1);
  for (int line = 4; line < 8; ++line) {
    EXPECT_EQ(getFloatPixelValue(image, 0, line, 0), line * 6);
    EXPECT_EQ(getFloatPixelValue(image, 1, line, 1), line * 6 + 3);
  }
  EXPECT_EQ(blockReads, 1);
  EXPECT_EQ(getFloatPixelValue(image, 0, 9, 1), 9 * 6 + 1);  // the last, short block
  EXPECT_EQ(blockReads, 2);
  const float value = 0x0102;
  putFloatBILData(image, 6, 1, 1, 0, &value);
  flushRAMImage(image);
  const auto written = contents(image);
  EXPECT_EQ(written[(6 * 6 + 2) * 2], 0x01);
  EXPECT_EQ(written[(6 * 6 + 2) * 2 + 1], 0x02);
}

TEST_F(Layouts, BottomUpRowsArePaddedAndThePaddingIsNeverWritten) {
  const int rows = 3, columns = 3, bands = 3;  // 9 sample bytes, records of 12
  // The filler 0xEE marks the three padding bytes of each record, so any write to them can be seen
  // at the end.
  std::vector<uint8_t> bytes(rows * 12, 0xEE);
  for (int r = 0; r < rows; ++r) {
    for (int i = 0; i < 9; ++i) bytes[r * 12 + i] = static_cast<uint8_t>(10 * r + i);
  }
  RAMImage* image = open(describe("", kBottomUpType, PIXEL_BYTE, rows, columns, bands), bytes);
  EXPECT_EQ(image->imageHead.recordBytes, 12);
  unsigned char line0[3];
  // File row 2 holds 20 to 28 interleaved by pixel, so band 1 is 21, 24, 27.
  getByteBILData(image, 0, 0, 3, 1, line0);  // line 0 is the file's last row
  EXPECT_EQ(line0[0], 21);
  EXPECT_EQ(line0[2], 27);
  const unsigned char ones[3] = {1, 1, 1};
  putByteBILData(image, 0, 0, 3, 2, ones);
  flushRAMImage(image);
  const auto written = contents(image);
  // Row 2 starts at byte 24. Only band 2 was changed, so its first sample is 1 while band 1 beside
  // it keeps 21.
  EXPECT_EQ(written[24 + 2], 1);
  EXPECT_EQ(written[24 + 1], 21);
  for (int r = 0; r < rows; ++r) {
    for (int i = 9; i < 12; ++i) EXPECT_EQ(written[r * 12 + i], 0xEE);
  }
}

TEST_F(Layouts, VolumesFollowOneAnotherAndChangedLinesReachTheirOwn) {
  ImageHead head = describe("", IMG_BIL, PIXEL_BYTE, 2, 4, 1);
  head.volumes = 3;
  std::vector<uint8_t> bytes(3 * 8);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i);
  RAMImage* image = open(head, bytes);
  image->imageHead.volumes = 3;
  EXPECT_EQ(getRAMImageVolume(image, 1), 1);
  const unsigned char nine = 99;
  putByteBILData(image, 1, 0, 1, 0, &nine);
  EXPECT_EQ(getRAMImageVolume(image, 0), 2);
  EXPECT_EQ(getFloatPixelValue(image, 0, 1, 0), 12);
  EXPECT_EQ(contents(image)[4], 99);  // written back before the volume moved
  // A number past the end stops at the last volume, 3; stepping on from there answers -2.
  EXPECT_EQ(getRAMImageVolume(image, 9), 3);
  EXPECT_EQ(getRAMImageVolume(image, 0), -2);
  EXPECT_EQ(image->volumeCount, 3);
  image->imageHead.volumes = 0;  // a file that does not say: one volume
  EXPECT_EQ(getRAMImageVolume(image, 2), -2);
  EXPECT_EQ(image->volume, 1);
  EXPECT_EQ(image->volumeCount, 1);
}

int destroyed = 0;
void destroyState(void* data) {
  ++destroyed;
  delete static_cast<int*>(data);
}

// Answers 0 for a file that is not its own. The check on the magic matters beyond one test,
// because nothing here takes the probe out again. On a match it hands over an allocated int
// together with the function that must free it.
int probeStateful(int fd, const char*, ImageHead* head, FormatData* data) {
  char magic[8] = {};
  if (!readExactly(fd, magic, 8, 0) || std::memcmp(magic, "STATEFUL", 8) != 0) return 0;
  *head = describe("", IMG_BIL, PIXEL_BYTE, 1, 1, 1);
  head->dataOffset = 8;
  head->mapType = MAP_DICOM;  // the map type no longer decides how the data is released
  *data = {new int(5), destroyState};
  return IMG_BIL;
}

TEST_F(Layouts, FormatDataIsReleasedByItsOwnDestructor) {
  // The static makes the probe be added once, even if the test is repeated within one process.
  static const bool added = (addBuiltinProbe("stateful", probeStateful), true);
  ASSERT_TRUE(added);
  const std::string path = dir.file("state.bin");
  {
    const UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT, 0600));
    // Nine bytes: the magic of 8, then the single sample of the 1 × 1 image at dataOffset 8.
    writeAll(fd.get(), "STATEFUL\x01", 9, 0);
  }
  destroyed = 0;
  int err = -1;
  // No description is passed, so the type has to come from the probe.
  RAMImage* image = openRAMImage(nullptr, path.c_str(), nullptr, nullptr, &err);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(*static_cast<int*>(image->formatData), 5);
  closeRAMImage(image, nullptr);
  // Exactly one call: none would leak the int, and two would free it twice.
  EXPECT_EQ(destroyed, 1);
}

}  // namespace
}  // namespace vorn::test
