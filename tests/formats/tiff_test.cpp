/*
 * Checks the TIFF code on fixture files whose decoded bytes are stored beside them, and on scratch
 * copies that the tests edit or damage. describe reads the directory chain and then fills the head
 * and the page record for one page; allRows pulls that page's rows through the block reader, ready
 * to compare with the stored bytes. Tests that write do so on a scratch copy, then describe the
 * file afresh, so that what they compare has been through the file and not just through memory.
 */
#include <algorithm>
#include <cstring>

#include "fixture.h"
#include "formats/tiff_image.h"

namespace vorn {
namespace {

using test::expected;
using test::openFixture;

// A file taken as far as its description. result is 1 for a described page, 0 when the directory
// can't be read or the page doesn't exist, and -1 for a variant that is refused; head and
// image.page are for use only after a 1.
struct Opened {
  TiffImage image;
  ImageHead head = test::blankHead();
  int result = 0;
};

Opened describe(int fd, int page = 1) {
  Opened o;
  auto dir = readTiffDir(fd);
  if (!dir) return o;
  // The directory moves into the image first, because the block reader and the row writer later
  // take the image as a whole and need the directory and the page together.
  o.image.dir = std::move(*dir);
  o.result = describeTiffPage(fd, o.image.dir, page, o.head, o.image.page);
  return o;
}

// Every row of the described page through the block reader, as little-endian samples.
std::vector<uint8_t> allRows(int fd, Opened& o) {
  const int64_t record = o.image.page.recordBytes;
  std::vector<uint8_t> rows(static_cast<size_t>(record * o.head.rows));
  for (int64_t line = 0; line < o.head.rows;) {
    int64_t first = 0, count = 0;
    std::vector<uint8_t> block;
    EXPECT_TRUE(readTiffBlock(fd, o.image, line, 4, first, count, block));
    EXPECT_LE(first, line);
    EXPECT_GT(first + count, line);
    std::memcpy(rows.data() + first * record, block.data(), static_cast<size_t>(count * record));
    line = first + count;
  }
  // Samples of 8 bits or fewer have no byte order. For 1-bit pixels the division gives 0, so the
  // test for more than one byte also keeps the loop below from stepping by 0.
  const int bytes = o.head.bits / 8;
  if (o.head.swap && bytes > 1) {
    for (size_t at = 0; at + bytes <= rows.size(); at += bytes) std::reverse(&rows[at], &rows[at] + bytes);
  }
  return rows;
}

// One file and the name of its stored decode. Several files may share a decode, which is how byte
// order and packing are shown to leave the pixels unchanged.
struct PixelCase {
  const char* file;
  const char* expect;
  int pixelType, bands, rows, columns;
};

class TiffPixels : public ::testing::TestWithParam<PixelCase> {};

TEST_P(TiffPixels, MatchWhatTheToolsDecode) {
  const PixelCase& c = GetParam();
  auto fd = openFixture(c.file);
  Opened o = describe(fd.get());
  ASSERT_EQ(o.result, 1);
  EXPECT_EQ(o.head.imageType, IMG_TIFF);
  EXPECT_EQ(o.head.pixelType, c.pixelType);
  EXPECT_EQ(o.head.bands, c.bands);
  EXPECT_EQ(o.head.rows, c.rows);
  EXPECT_EQ(o.head.columns, c.columns);
  EXPECT_EQ(allRows(fd.get(), o), expected(c.expect));
}

// The first four files differ in byte order or packing but must give the same 7 rows of 13 pixels;
// the two tiled files are such a pair too. Big-endian samples match because allRows has already
// turned them round.
INSTANTIATE_TEST_SUITE_P(Files, TiffPixels,
                         ::testing::Values(PixelCase{"strips.tif", "strips", PIXEL_BYTE, 3, 7, 13},
                                           PixelCase{"strips_be.tif", "strips", PIXEL_BYTE, 3, 7, 13},
                                           PixelCase{"packbits.tif", "strips", PIXEL_BYTE, 3, 7, 13},
                                           PixelCase{"packbits1.tif", "strips", PIXEL_BYTE, 3, 7, 13},
                                           PixelCase{"tiled16.tif", "tiled16", PIXEL_USHORT, 3, 21, 37},
                                           PixelCase{"tiled16_be.tif", "tiled16", PIXEL_USHORT, 3, 21, 37},
                                           PixelCase{"short_be.tif", "short_be", PIXEL_SHORT, 1, 5, 9},
                                           PixelCase{"float.tif", "float", PIXEL_FLOAT, 1, 4, 6},
                                           PixelCase{"palette.tif", "palette", PIXEL_BYTE, 1, 6, 10},
                                           PixelCase{"sbyte.tif", "sbyte", PIXEL_SBYTE, 1, 4, 6}));

// The palette entry has three different values, so swapped colour channels would show. The
// position is that of the image's upper left corner, in map units, and not of a pixel centre.
TEST(Tiff, PaletteAndMapPositionAsGdalGivesThem) {
  auto fd = openFixture("palette.tif");
  Opened o = describe(fd.get());
  ASSERT_EQ(o.result, 1);
  EXPECT_EQ(o.head.paletteSize, 256);
  EXPECT_EQ(o.head.palette[5][0], 5);
  EXPECT_EQ(o.head.palette[5][1], 250);
  EXPECT_EQ(o.head.palette[5][2], 35);
  EXPECT_DOUBLE_EQ(o.head.x0, 300.0);
  EXPECT_DOUBLE_EQ(o.head.y0, 930.0);
  EXPECT_DOUBLE_EQ(o.head.dx, 30.0);
  EXPECT_DOUBLE_EQ(o.head.dy, 30.0);
  EXPECT_TRUE(o.image.page.georeferenced);
}

// A PixelIsPoint tie point (315, 915) is the first pixel's centre: gdalinfo gives the corner
// (300, 930), half a 30-unit pixel out.
TEST(Tiff, PixelIsPointTiePointIsThePixelsCentre) {
  auto fd = openFixture("point.tif");
  Opened o = describe(fd.get());
  ASSERT_EQ(o.result, 1);
  // Map y grows upwards while rows run down, so the half pixel is taken from x and added to y: 315
  // - 15 = 300 and 915 + 15 = 930.
  EXPECT_DOUBLE_EQ(o.head.x0, 300.0);
  EXPECT_DOUBLE_EQ(o.head.y0, 930.0);
  EXPECT_DOUBLE_EQ(o.head.dx, 30.0);
}

// GDAL writes every tag; Pillow leaves BitsPerSample and SamplesPerPixel to their defaults.
TEST(Tiff, BilevelPixelsAndBlackIsZeroPalette) {
  for (const std::string name : {"bilevel", "nobits"}) {
    auto fd = openFixture(name + ".tif");
    Opened o = describe(fd.get());
    ASSERT_EQ(o.result, 1) << name;
    EXPECT_EQ(o.head.pixelType, PIXEL_1BIT);
    EXPECT_EQ(o.head.bands, 1);
    EXPECT_EQ(o.head.swap, 1);
    EXPECT_EQ(o.head.palette[0][0], 0);  // PhotometricInterpretation 1: zero is black
    EXPECT_EQ(o.head.palette[1][0], 255);
    const auto rows = allRows(fd.get(), o);
    const auto want = expected(name);
    // The stored decode has one byte for each pixel, while the rows read from the file are packed
    // 8 pixels to a byte and recordBytes apart. The two can't be compared as blocks, hence the
    // loop over single pixels.
    ASSERT_EQ(want.size(), static_cast<size_t>(o.head.rows) * o.head.columns) << name;
    for (int y = 0; y < o.head.rows; ++y) {
      for (int x = 0; x < o.head.columns; ++x) {
        // The leftmost pixel is the highest bit of its byte. Pixel 10 is in byte 1, shifted right
        // by 7 - 2 = 5.
        const int bit = rows[y * o.head.recordBytes + x / 8] >> (7 - x % 8) & 1;
        EXPECT_EQ(bit, want[y * o.head.columns + x]) << name << " " << x << "," << y;
      }
    }
  }
}

TEST(Tiff, PagesOfDifferentSizesAreVolumes) {
  auto fd = openFixture("pages.tif");
  // Rows first, then columns, for pages 1 to 3.
  const int sizes[3][2] = {{4, 5}, {3, 8}, {6, 2}};
  for (int page = 1; page <= 3; ++page) {
    Opened o = describe(fd.get(), page);
    ASSERT_EQ(o.result, 1) << page;
    EXPECT_EQ(o.head.volumes, 3);
    EXPECT_EQ(o.head.rows, sizes[page - 1][0]);
    EXPECT_EQ(o.head.columns, sizes[page - 1][1]);
    EXPECT_EQ(allRows(fd.get(), o), expected("page" + std::to_string(page)));
  }
  // Asking for a page past the last is not an error: the result is 0, not the -1 of a refused
  // variant.
  EXPECT_EQ(describe(fd.get(), 4).result, 0);
}

// The directory of each file must still be readable, since a failed read would leave result at 0
// and not give -1.
TEST(Tiff, UnsupportedVariantsAreRefused) {
  for (const char* file : {"planar.tif", "lzw.tif", "bits12.tif"}) {
    auto fd = openFixture(file);
    EXPECT_EQ(describe(fd.get()).result, -1) << file;
  }
}

TEST(Tiff, ADirectoryChainThatLoopsEndsAtTheVisitedDirectory) {
  auto bytes = test::fileBytes(test::fixturePath("strips.tif"));
  // The scratch file lasts until the end of this statement, which is long enough: the directory is
  // held in memory afterwards.
  auto dir = readTiffDir(test::ScratchFile(bytes).fd());
  ASSERT_TRUE(dir);
  // A directory is a 2-byte count, 12 bytes for each entry and then the offset of the next
  // directory. With 10 entries that offset would lie 122 bytes past the directory's start.
  const TiffIFD& ifd = dir->ifds[0];
  // Point the first IFD's next offset back at itself.
  putField<uint32_t>(bytes.data() + ifd.offset + 2 + 12 * ifd.entries.size(), ifd.offset, Endian::little);
  test::ScratchFile looped(bytes);
  auto again = readTiffDir(looped.fd());
  ASSERT_TRUE(again);
  // The chain ends when it returns to a directory already read, and that directory is counted
  // once. Without such a stop the walk would have no end.
  EXPECT_EQ(again->ifds.size(), 1u);
}

TEST(Tiff, WritingRowsGoesThroughTheStripOffsets) {
  test::ScratchFile file(test::fileBytes(test::fixturePath("strips.tif")));
  Opened o = describe(file.fd());
  ASSERT_EQ(o.result, 1);
  std::vector<uint8_t> row(static_cast<size_t>(o.image.page.recordBytes), 0x5a);
  ASSERT_TRUE(writeTiffRows(file.fd(), o.image, 4, 1, row.data()));
  Opened again = describe(file.fd());
  ASSERT_EQ(again.result, 1);
  auto want = expected("strips");
  std::fill_n(want.begin() + 4 * row.size(), row.size(), 0x5a);
  EXPECT_EQ(allRows(file.fd(), again), want);
}

TEST(Tiff, TiledRowsAreWrittenThroughTheTileOffsets) {
  test::ScratchFile file(test::fileBytes(test::fixturePath("tiled16.tif")));
  Opened o = describe(file.fd());
  ASSERT_EQ(o.result, 1);
  std::vector<uint8_t> rows(static_cast<size_t>(o.image.page.recordBytes) * 2, 0x11);
  // Rows 15 and 16 lie on either side of a tile edge if the tiles are 16 rows high, the smallest
  // height TIFF allows. The fill byte is the same in both halves of a sample, so byte order plays
  // no part in the comparison.
  ASSERT_TRUE(writeTiffRows(file.fd(), o.image, 15, 2, rows.data()));
  auto want = expected("tiled16");
  std::fill_n(want.begin() + 15 * o.image.page.recordBytes, rows.size(), 0x11);
  Opened again = describe(file.fd());
  EXPECT_EQ(allRows(file.fd(), again), want);
}

// The packed length of a row depends on its content, so a new row need not fit where the old one
// was. The call must fail before it touches the file, which stays the same byte for byte.
TEST(Tiff, PackBitsRowsAreNeverWritten) {
  const auto before = test::fileBytes(test::fixturePath("packbits.tif"));
  test::ScratchFile file(before);
  Opened o = describe(file.fd());
  std::vector<uint8_t> row(static_cast<size_t>(o.image.page.recordBytes), 1);
  EXPECT_FALSE(writeTiffRows(file.fd(), o.image, 0, 1, row.data()));
  EXPECT_EQ(file.bytes(), before);
}

TEST(Tiff, UnpackBitsStopsAtEitherEnd) {
  const uint8_t packed[] = {0x02, 1, 2, 3, 0xfe, 9, 0x80, 0x05, 7};  // literal 3, run 3, no-op, short literal
  std::vector<uint8_t> out(10, 0xee);
  unpackBits(packed, out);
  // 0x02 copies 3 bytes, 0xfe is -2 and repeats the 9 three times, and 0x80 does nothing. 0x05
  // announces 6 bytes but only the 7 is left, so one is copied and the last three places keep
  // their 0xee.
  EXPECT_EQ(out, (std::vector<uint8_t>{1, 2, 3, 9, 9, 9, 7, 0xee, 0xee, 0xee}));
  std::vector<uint8_t> small(2);
  unpackBits(packed, small);
  // Here the output is the shorter side: the first literal has 3 bytes, and only the 2 that fit
  // are written.
  EXPECT_EQ(small, (std::vector<uint8_t>{1, 2}));
}

// Long runs take the decoder's whole-run path; each case ends at a different place near the edges.
TEST(Tiff, UnpackBitsOfLongRunsMatchesTheirBytes) {
  std::vector<uint8_t> packed, expected;
  for (int k = 0; k < 40; ++k) {
    // Lengths run from 1 to 128, all that a packet can hold. For k = 3, 111 % 128 + 1 gives 112,
    // and the run's header is 1 - 112 = -111, stored as 0x91. Neither kind of header can become
    // 0x80, the no-op. For k = 0 the length is 1 and the header 0, which reads as a literal of one
    // byte with the same result.
    const int n = 1 + (k * 37) % 128;
    if (k % 3 == 0) {
      packed.insert(packed.end(), {static_cast<uint8_t>(1 - n), static_cast<uint8_t>(k)});
      expected.insert(expected.end(), static_cast<size_t>(n), static_cast<uint8_t>(k));
    } else {
      packed.push_back(static_cast<uint8_t>(n - 1));
      for (int j = 0; j < n; ++j) {
        packed.push_back(static_cast<uint8_t>(k * 7 + j));
        expected.push_back(static_cast<uint8_t>(k * 7 + j));
      }
    }
    if (k == 20) packed.push_back(0x80);  // a no-op among them
  }
  // The last two packets are a literal of 127 bytes (k = 38, 128 bytes packed) and a run of 36 (k
  // = 39, 2 bytes). Cutting 1 byte thus leaves a run header without its value, and cutting 130
  // ends the input exactly between two packets.
  for (size_t cut : {size_t{0}, size_t{1}, size_t{130}}) {  // input cut short by cut bytes
    const std::span<const uint8_t> in(packed.data(), packed.size() - cut);
    // The output is an exact fit, 3 bytes too short, so that the last run is cut, or 200 bytes too
    // long.
    for (size_t room : {expected.size(), expected.size() - 3, expected.size() + 200}) {
      std::vector<uint8_t> out(room, 0xee);
      const size_t n = unpackBits(in, out);
      ASSERT_LE(n, std::min(room, expected.size()));
      // Only for whole input is the length known beforehand. For cut input the test asks just that
      // the bytes written are a correct start of the full output.
      if (cut == 0) {
        EXPECT_EQ(n, std::min(room, expected.size())) << room;
      }
      EXPECT_TRUE(std::equal(out.begin(), out.begin() + static_cast<ptrdiff_t>(n), expected.begin()))
          << cut << " " << room;
    }
  }
}

TEST(Tiff, AnEntryAddedToAFileWithItsDirectoryFirstKeepsThePixels) {
  test::ScratchFile file(test::fileBytes(test::fixturePath("strips.tif")));
  auto dir = readTiffDir(file.fd());
  ASSERT_TRUE(dir);
  const double scale[3] = {30, 30, 0};
  // Both entries are added through the same directory object, so the second call has to build on
  // what the first one changed; the checks below find both.
  ASSERT_TRUE(putTiffEntry(file.fd(), *dir, 33550, kTiffDouble, 3, scale));
  const char text[] = "caf\xe9";
  // The count includes the closing zero, so it is 5 for this text.
  ASSERT_TRUE(putTiffEntry(file.fd(), *dir, 305, kTiffAscii, sizeof text, text));
  Opened o = describe(file.fd());
  ASSERT_EQ(o.result, 1);
  EXPECT_DOUBLE_EQ(o.head.dx, 30.0);
  EXPECT_EQ(allRows(file.fd(), o), expected("strips"));
  const TiffEntry* software = findTiffEntry(o.image.dir.ifds[0], 305);
  ASSERT_NE(software, nullptr);
  // The file holds the text in Latin-1, where 0xe9 is one byte; tiffLatin1 gives it as UTF-8,
  // where it becomes the two bytes 0xc3 0xa9.
  EXPECT_EQ(tiffLatin1(*readTiffBytes(file.fd(), o.image.dir, *software)), "caf\xc3\xa9");
}

TEST(Tiff, NewFilesReadBackWithTheirDescription) {
  struct Case {
    int pixelType, bands, palette;
  };
  for (const Case c : {Case{PIXEL_BYTE, 3, 0}, Case{PIXEL_BYTE, 1, 256}, Case{PIXEL_SHORT, 2, 0},
                       Case{PIXEL_1BIT, 1, 2}, Case{PIXEL_4BITS, 1, 16}, Case{PIXEL_FLOAT, 4, 0}}) {
    test::ScratchFile file({});
    ImageHead head = test::blankHead();
    head.pixelType = c.pixelType;
    head.bands = c.bands;
    head.rows = 4;
    head.columns = 10;
    head.paletteSize = c.palette;
    // Each entry's red is its own index, so the last entry in use tells whether the whole palette
    // came back: with 16 entries, entry 15 must be 15.
    for (int i = 0; i < 256; ++i) head.palette[i][0] = static_cast<uint8_t>(i);
    ASSERT_EQ(writeNewTiff(file.fd(), false, head), 8);
    Opened o = describe(file.fd());
    ASSERT_EQ(o.result, 1) << c.pixelType;
    EXPECT_EQ(o.head.pixelType, c.pixelType);
    EXPECT_EQ(o.head.bands, c.bands);
    EXPECT_EQ(o.head.recordBytes, head.recordBytes);
    EXPECT_EQ(o.head.paletteSize, c.palette);
    // Without a palette there is no last entry, and the index would be -1.
    if (c.palette) {
      EXPECT_EQ(o.head.palette[c.palette - 1][0], c.palette - 1);
    }
  }
  // Packed bits are written for one band only; a second band makes the writer return -1.
  ImageHead twoBandBits = test::blankHead();
  twoBandBits.pixelType = PIXEL_1BIT;
  twoBandBits.bands = 2;
  twoBandBits.rows = twoBandBits.columns = 4;
  test::ScratchFile refused({});
  EXPECT_EQ(writeNewTiff(refused.fd(), false, twoBandBits), -1);
}

TEST(Tiff, DamagedFilesAreRefusedOrReadSafely) {
  for (const char* name : {"strips.tif", "tiled16.tif", "packbits.tif", "pages.tif", "palette.tif"}) {
    test::forEachDamage(test::fileBytes(test::fixturePath(name)), [](const std::vector<uint8_t>& bytes) {
      test::ScratchFile file(bytes);
      auto dir = readTiffDir(file.fd());
      // A refusal is a valid outcome for a damaged file. The return leaves only this one damaged
      // copy, and the next one follows.
      if (!dir) return;
      for (int page = 1; page <= static_cast<int>(dir->ifds.size()); ++page) {
        TiffImage image;
        image.dir = *dir;
        ImageHead head = test::blankHead();
        if (describeTiffPage(file.fd(), image.dir, page, head, image.page) != 1) continue;
        // A damaged header may claim a huge image: read a few blocks only.
        for (int64_t line = 0, n = 0; line < head.rows && n < 8; ++n) {
          int64_t first = 0, count = 0;
          std::vector<uint8_t> block;
          readTiffBlock(file.fd(), image, line, 2, first, count, block);
          // Whether the read succeeded is left open here, but even a failed one must move past the
          // asked line, since a caller that steps by first + count would otherwise never finish.
          ASSERT_GT(first + count, line);
          line = first + count;
        }
      }
    });
  }
}

}  // namespace
}  // namespace vorn

namespace vorn {
namespace {

TEST(Tiff, PaletteWriteBackChangesOnlyTheColourMap) {
  const auto before = test::fileBytes(test::fixturePath("palette.tif"));
  test::ScratchFile file(before);
  Opened o = describe(file.fd());
  ASSERT_EQ(o.result, 1);
  o.head.palette[5][0] = 99;
  o.head.palette[255][2] = 7;
  // The count is that of the colour map's values, 256 entries times 3 colours, and not of the two
  // that changed.
  EXPECT_EQ(updateTiffIndices(file.fd(), &o.head, &o.image), 768);
  Opened again = describe(file.fd());
  EXPECT_EQ(again.head.palette[5][0], 99);
  EXPECT_EQ(again.head.palette[255][2], 7);
  EXPECT_EQ(again.head.palette[5][1], 250);
  EXPECT_EQ(allRows(file.fd(), again), expected("palette"));
  const auto after = file.bytes();
  ASSERT_EQ(after.size(), before.size());
  size_t changed = 0;
  for (size_t i = 0; i < after.size(); ++i) changed += after[i] != before[i];
  // A TIFF colour map stores each value in 16 bits, so two changed values can alter 4 bytes at
  // most. More would mean that other values, or other parts of the file, were not written back as
  // they were.
  EXPECT_LE(changed, 4u);
}

}  // namespace
}  // namespace vorn

namespace vorn {
namespace {

TEST(Tiff, StripOffsetsAndCountsAreReadByTheirFieldType) {
  for (const char* name : {"strips.tif", "strips_be.tif"}) {
    test::ScratchFile file(test::fileBytes(test::fixturePath(name)));
    auto dir = readTiffDir(file.fd());
    ASSERT_TRUE(dir);
    for (uint16_t tag : {uint16_t{273}, uint16_t{279}}) {
      const auto values = readTiffIntegers(file.fd(), *dir, *findTiffEntry(dir->ifds[0], tag));
      ASSERT_TRUE(values);
      // The values are narrowed to 16 bits, so this works only with fixtures whose offsets and
      // counts are below 65536. They are handed over in the machine's own order for both files;
      // the writer has to store them in the file's order.
      std::vector<uint16_t> shorts(values->begin(), values->end());
      ASSERT_TRUE(putTiffEntry(file.fd(), *dir, tag, kTiffShort, static_cast<uint32_t>(shorts.size()),
                               shorts.data()));
    }
    Opened o = describe(file.fd());
    ASSERT_EQ(o.result, 1) << name;
    EXPECT_EQ(findTiffEntry(o.image.dir.ifds[0], 273)->type, kTiffShort);
    EXPECT_EQ(allRows(file.fd(), o), expected("strips")) << name;
  }
}

}  // namespace
}  // namespace vorn

namespace vorn {
namespace {

TEST(Tiff, RowsPerStripBeyondTheImageIsClampedToIt) {
  for (const char* name : {"packbits1.tif", "strips.tif"}) {
    test::ScratchFile file(test::fileBytes(test::fixturePath(name)));
    auto dir = readTiffDir(file.fd());
    ASSERT_TRUE(dir);
    const uint32_t many = 128;
    ASSERT_TRUE(putTiffEntry(file.fd(), *dir, 278, kTiffLong, 1, &many));
    Opened o = describe(file.fd());
    ASSERT_EQ(o.result, 1) << name;
    // The entry says 128 rows, but the image has 7, and block sizes worked out from 128 would
    // reach past its end.
    EXPECT_EQ(o.image.page.rowsPerStrip, 7);
    int64_t first = 0, count = 0;
    std::vector<uint8_t> block;
    readTiffBlock(file.fd(), o.image, 6, 100, first, count, block);
    EXPECT_LE(first + count, 7);
  }
}

}  // namespace
}  // namespace vorn
