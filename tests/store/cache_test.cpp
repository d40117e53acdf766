// The line cache: the slot rule, write-back, reads skipped for whole puts, byte order, pixel
// rows, packed memory types, sizes and the invalidation rules.
#include <fcntl.h>

#include <vector>

#include "core/file.h"
#include "store/cache.h"
#include "store/convert.h"
#include "support.h"

namespace vorn::test {
namespace {

// Fixture whose images live on files in a scratch directory. Tests do not close what ownImage
// returns: closeAll in TearDown does it, also after a failed assertion.
class Cache : public ::testing::Test {
 protected:
  void TearDown() override { closeAll(); }

  // An own file whose pixel bytes are all `fill`, opened and returned.
  RAMImage* ownImage(int type, int pixel, int rows, int columns, int bands, int swap = 0, int fill = 0) {
    ImageHead head =
        describe(dir.file("c" + std::to_string(++made) + ".img"), type, pixel, rows, columns, bands, swap);
    EXPECT_GE(createImage(&head), 0);
    if (fill != 0) {
      // The fill goes in through a separate descriptor before the image is opened, so the cache
      // cannot hold older samples.
      const UniqueFd fd(::open(head.path, O_RDWR));
      const int64_t size = fileSize(fd.get()) - head.dataOffset;
      const std::vector<uint8_t> bytes(static_cast<size_t>(size), static_cast<uint8_t>(fill));
      EXPECT_TRUE(writeAll(fd.get(), bytes.data(), bytes.size(), head.dataOffset));
    }
    int err = -1;
    RAMImage* image = openRAMImage(nullptr, head.path, nullptr, nullptr, &err);
    EXPECT_NE(image, nullptr) << ramimgError(err);
    return image;
  }

  // Reads through its own descriptor and thus past the cache: it shows what has really reached the
  // file, which is how the tests tell a cached change from a written one.
  std::vector<uint8_t> fileBytes(const RAMImage* image, int64_t offset, size_t n) {
    std::vector<uint8_t> bytes(n);
    const UniqueFd fd(::open(image->imageHead.path, O_RDONLY));
    EXPECT_TRUE(readExactly(fd.get(), bytes.data(), n, offset));
    return bytes;
  }

  ScratchDir dir;
  int made = 0;
};

TEST_F(Cache, LinesSharingASlotAreWrittenBackBeforeReuse) {
  RAMImage* image = ownImage(IMG_BIL, PIXEL_BYTE, 6, 8, 1);
  ASSERT_EQ(setRAMImageBuf(image, 4), 4);
  const std::vector<uint8_t> sevens(8, 7);
  putByteBILData(image, 0, 0, 8, 0, sevens.data());
  // The put has changed only the cache so far; pixel data begin at byte 860 of these files.
  EXPECT_EQ(fileBytes(image, 860, 1)[0], 0);
  for (int line = 1; line <= 4; ++line) image->getLine(image, line, 0, 1);
  EXPECT_EQ(image->slotTags[0], 4);
  EXPECT_EQ(fileBytes(image, 860, 8), sevens);
}

TEST_F(Cache, AWholeBandLinePutNeverReadsTheFile) {
  RAMImage* image = ownImage(IMG_BIL, PIXEL_BYTE, 6, 8, 2, 0, 0x55);
  // The last argument tells getLine whether the file's samples are needed. Passing 0 obliges the
  // caller to fill the whole band-line, as the slot's content is otherwise meaningless.
  const uint8_t* slot = image->getLine(image, 3, 1, 0);
  EXPECT_NE(slot[0], 0x55);  // not read: the caller overwrites the whole band-line
  EXPECT_EQ(image->getLine(image, 4, 1, 1)[0], 0x55);
  // Nor is a pixel row: the band left unwritten keeps the file's samples when the row goes back.
  RAMImage* bip = ownImage(IMG_BIP, PIXEL_BYTE, 6, 8, 2, 0, 0x55);
  EXPECT_NE(bip->getLine(bip, 3, 1, 0)[0], 0x55);
  const std::vector<uint8_t> sevens(8, 7);
  putByteBILData(bip, 3, 0, 8, 1, sevens.data());
  flushRAMImage(bip);
  // A pixel row takes 8 columns × 2 bands = 16 bytes, so row 3 starts 48 bytes into the data.
  const std::vector<uint8_t> row = fileBytes(bip, 860 + 3 * 16, 16);
  for (int x = 0; x < 8; ++x) {
    EXPECT_EQ(row[2 * x], 0x55) << x;
    EXPECT_EQ(row[2 * x + 1], 7) << x;
  }
}

TEST_F(Cache, APixelRowPartlyCachedKeepsTheFileOrderOfTheOtherBands) {
  // Swapped 16-bit samples: the bands taken from the file must not be reversed on the way back.
  RAMImage* image = ownImage(IMG_BIP, PIXEL_USHORT, 4, 5, 3, 1);
  const int64_t row = 5 * 3 * 2;
  std::vector<uint8_t> bytes(static_cast<size_t>(4 * row));
  // 7 is odd, so these 120 bytes all differ and any swapped or shifted sample shows up.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 1);
  {
    const UniqueFd fd(::open(image->imageHead.path, O_RDWR));
    ASSERT_TRUE(writeAll(fd.get(), bytes.data(), bytes.size(), 860));
  }
  const std::vector<uint16_t> values{0x0102, 0x0304, 0x0506, 0x0708, 0x090a};
  // Only band 1 is put. Bands 0 and 2 have to come from the file when the row is written, and they
  // are already in file order.
  ASSERT_EQ(putUSHORTBILData(image, 2, 0, 5, 1, values.data()), 5);
  flushRAMImage(image);
  for (int x = 0; x < 5; ++x) {
    // Sample 3x + 1 is band 1 of pixel x. For x = 2 that is 60 + 7 × 2 = byte 74 of the data; the
    // high byte comes first there.
    const size_t at = static_cast<size_t>(2 * row + (3 * x + 1) * 2);
    bytes[at] = static_cast<uint8_t>(values[x] >> 8);
    bytes[at + 1] = static_cast<uint8_t>(values[x]);
  }
  EXPECT_EQ(fileBytes(image, 860, bytes.size()), bytes);
}

TEST_F(Cache, PartialWritesKeepTheRestOfTheLine) {
  RAMImage* image = ownImage(IMG_BSQ, PIXEL_BYTE, 4, 30, 1, 0, 9);
  const std::vector<uint8_t> ones(10, 1);
  // Only 10 of 30 columns are put, so the line must be read first, or the other 20 would go back
  // with whatever the slot held.
  EXPECT_EQ(putByteBILData(image, 2, 10, 10, 0, ones.data()), 10);
  flushRAMImage(image);
  const std::vector<uint8_t> row = fileBytes(image, 860 + 60, 30);
  for (int j = 0; j < 30; ++j) EXPECT_EQ(row[j], j >= 10 && j < 20 ? 1 : 9) << j;
}

TEST_F(Cache, PixelRowsFillEveryBandAndAreWrittenWhole) {
  RAMImage* image = ownImage(IMG_BIP, PIXEL_BYTE, 10, 4, 3);
  ImageHead& head = image->imageHead;
  // Row 7 in the file: pixel j has bands 10j, 10j+1, 10j+2.
  std::vector<uint8_t> row(12);
  for (int i = 0; i < 12; ++i) row[i] = static_cast<uint8_t>(10 * (i / 3) + i % 3);
  // Written behind the cache's back, which works because row 7 has not been requested yet.
  ASSERT_TRUE(writeAll(image->fd, row.data(), row.size(), head.dataOffset + 7 * head.recordBytes));
  image->getLine(image, 7, 1, 1);
  // A tag is line × bands + band, here 21 to 23. Asking for band 1 alone has filled the slots of
  // all three, since one read of an interleaved row delivers them together.
  for (int band = 0; band < 3; ++band) EXPECT_EQ(image->slotTags[slotOf(image, 7, band)], 7 * 3 + band);
  const uint8_t twos[4] = {2, 2, 2, 2};
  putByteBILData(image, 7, 0, 4, 2, twos);
  flushRAMImage(image);
  const std::vector<uint8_t> written = fileBytes(image, head.dataOffset + 7 * head.recordBytes, 12);
  // Only every third byte, the samples of band 2, may differ from the row in the file.
  for (int i = 0; i < 12; ++i) EXPECT_EQ(written[i], i % 3 == 2 ? 2 : row[i]) << i;
}

TEST_F(Cache, SwappedSamplesAreReversedBetweenFileAndCache) {
  RAMImage* image = ownImage(IMG_BSQ, PIXEL_SHORT, 2, 1, 1, 1);
  const uint8_t bytes[2] = {0x01, 0x02};
  ASSERT_TRUE(writeAll(image->fd, bytes, 2, 860));
  float value = 0;
  getFloatBILData(image, 0, 0, 1, 0, &value);
  // File bytes 01 02 are reversed on loading: a little-endian host gets 0x0102 = 258, a big-endian
  // one 0x0201 = 513.
  EXPECT_EQ(value, std::endian::native == std::endian::little ? 258.0f : 513.0f);
  const float back = 258;
  putFloatBILData(image, 1, 0, 1, 0, &back);
  flushRAMImage(image);
  const auto written = fileBytes(image, 862, 2);
  EXPECT_EQ(written[0], std::endian::native == std::endian::little ? 0x01 : 0x02);
  // The cache keeps host order after the write.
  EXPECT_EQ(getFloatPixelValue(image, 0, 1, 0), 258.0f);
}

TEST_F(Cache, PackedColourPixelsUnpackToBytes) {
  // 0xF81F has red and blue at 31 and green at 0; five bits move up by three, so 31 becomes 248
  // and not 255.
  struct Case {
    int type;
    uint16_t word;
    uint8_t bands[3];
  } cases[] = {{IMG_MRGB565, 0xF81F, {248, 0, 248}}, {IMG_MRGB555, 0x7FFF, {248, 248, 248}}};
  for (const Case& c : cases) {
    ImageHead head = describe("packed", c.type, PIXEL_BYTE, 2, 3, 3);
    int err = -1;
    RAMImage* image = residentRAMImage(&head, nullptr, &err);
    ASSERT_NE(image, nullptr);
    // The pixels of a memory image lie behind its cache slots in the same block, hence the offset
    // of slots × lineBytes.
    for (int j = 0; j < 3; ++j)
      std::memcpy(image->cache + image->slots * image->lineBytes + 2 * j, &c.word, 2);
    for (int band = 0; band < 3; ++band) {
      uint8_t out[3];
      getByteBILData(image, 0, 0, 3, band, out);
      for (int j = 0; j < 3; ++j) EXPECT_EQ(out[j], c.bands[band]) << strImgID(c.type) << " band " << band;
    }
    // Writing the bands back packs them into the same word.
    const uint8_t red[3] = {255, 255, 255};
    putByteBILData(image, 1, 0, 3, 0, red);
    flushRAMImage(image);
    uint16_t word;
    std::memcpy(&word, image->cache + image->slots * image->lineBytes + image->imageHead.recordBytes, 2);
    // 255 keeps its top five bits, 31, which land at bit 11 for 565 and at bit 10 for 555. Green
    // and blue of this row were not put and stay 0.
    EXPECT_EQ(word, c.type == IMG_MRGB565 ? 0xF800 : 0x7C00);
    destroyRAMImage(image);
  }
}

TEST_F(Cache, CacheSizesFollowTheLineLengthAndTheImage) {
  EXPECT_EQ(initialLinesPerBand(1, 512), 127);
  EXPECT_EQ(initialLinesPerBand(3, 4096), 22);
  RAMImage* image = ownImage(IMG_BIL, PIXEL_BYTE, 100, 16, 1);
  // More lines than the image has are cut to its 100 rows, and zero is raised to one, so a slot is
  // there in either case.
  EXPECT_EQ(setRAMImageBuf(image, 500), 100);
  EXPECT_EQ(setRAMImageBuf(image, 0), 1);
}

TEST_F(Cache, AMemoryImageKeepsItsPixelsWhenItsCacheIsRebuilt) {
  ImageHead head = describe("m", IMG_MBIL, PIXEL_SHORT, 5, 4, 2);
  int err = -1;
  RAMImage* image = openRAMImage("m", nullptr, &head, nullptr, &err);
  const float values[4] = {-3, 1, 2, 30000};
  putFloatBILData(image, 4, 0, 4, 1, values);
  // Two lines are asked for, but this memory image gets all 5 of its rows. The line just put must
  // survive the rebuild, and the invalidation after it as well.
  EXPECT_EQ(setRAMImageBuf(image, 2), 5);
  inValidateRAMImage(image);
  float out[4];
  getFloatBILData(image, 4, 0, 4, 1, out);
  for (int j = 0; j < 4; ++j) EXPECT_EQ(out[j], values[j]);
}

TEST_F(Cache, InvalidationDropsChangesInsteadOfWritingThemAnywhere) {
  RAMImage* image = ownImage(IMG_BSQ, PIXEL_BYTE, 4, 4, 1);
  const uint8_t fives[4] = {5, 5, 5, 5};
  putByteBILData(image, 1, 0, 4, 0, fives);
  inValidateRAMImage(image);
  // The flush must find nothing left to write: an invalid slot with a leftover change mark could
  // otherwise go to a wrong offset, even into the header.
  flushRAMImage(image);
  const auto all = fileBytes(image, 0, 860 + 16);
  for (size_t i = 860; i < all.size(); ++i) EXPECT_EQ(all[i], 0) << i;
  // The text at the start of the header is checked too, as a write before the pixel data would
  // damage it.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(all.data())), "IMAGEDEF_MSBL");
}

// In-place passes over every band-line, against the layout and with it, must agree with a
// plain model whatever runs the cache reads and writes at once, also in single passes, whose
// reads fill all but one slot of a band.
TEST_F(Cache, InPlacePassesAgreeWithAModel) {
  for (const int type : {IMG_BSQ, IMG_BIL, IMG_BIP})
    for (const bool single : {false, true}) {
      const int rows = 97, columns = 50, bands = 3;
      RAMImage* image = ownImage(type, PIXEL_USHORT, rows, columns, bands, 1);
      setRAMImageBuf(image, 8);
      std::vector<uint16_t> model(static_cast<size_t>(rows) * columns * bands, 0);
      std::vector<float> line(columns);
      for (int pass = 0; pass < 3; ++pass) {
        // The scope lasts for one pass over the image; a null image leaves the ordinary reading in
        // force.
        const SinglePass scope(single ? image : nullptr);
        for (int l = 0; l < rows; ++l) {
          for (int b = 0; b < bands; ++b) {
            const int band = pass == 1 ? bands - 1 - b : b;
            getFloatBILData(image, l, 0, columns, band, line.data());
            // The third pass leaves out column 0, so its puts are partial and must keep that
            // column's earlier sample.
            for (int j = pass == 2 ? 1 : 0; j < columns; ++j) {
              uint16_t& m = model[(static_cast<size_t>(band) * rows + l) * columns + j];
              ASSERT_EQ(line[j], m);
              m = static_cast<uint16_t>(m + l + j * band + pass);
              line[j] = m;
            }
            putFloatBILData(image, l, pass == 2 ? 1 : 0, pass == 2 ? columns - 1 : columns, band,
                            line.data() + (pass == 2 ? 1 : 0));
          }
        }
      }
      flushRAMImage(image);
      // Dropping the cache after the flush forces the comparison below to read from the file.
      inValidateRAMImage(image);
      for (int b = 0; b < bands; ++b) {
        for (int l = 0; l < rows; ++l) {
          getFloatBILData(image, l, 0, columns, b, line.data());
          for (int j = 0; j < columns; ++j) {
            ASSERT_EQ(line[j], model[(static_cast<size_t>(b) * rows + l) * columns + j])
                << strImgID(type) << (single ? " in single passes" : "");
          }
        }
      }
      closeAll();
    }
}

}  // namespace
}  // namespace vorn::test
