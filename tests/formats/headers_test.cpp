/*
 * Checks the probes and header writers of the ERDAS, ELAS, DIB, PPM, XBM and FFT image formats
 * against fixture and scratch files. A typical probe test hands a descriptor and a blank ImageHead
 * to the probe, compares the filled fields, then reads raw samples through bytesAt and compares
 * them with the expected bytes. Writer tests work on scratch files and look at the bytes left
 * there or hand them back to a probe or parser. A probe answers with a positive value for a file
 * it takes and 0 for one it declines; a header writer answers -1 for a head it refuses.
 */
#include <cmath>
#include <cstring>

#include "core/bytes.h"
#include "fixture.h"
#include "formats/dib.h"
#include "formats/erdas.h"
#include "formats/fft_head.h"
#include "formats/registry.h"
#include "formats/textimage.h"

extern "C" {
// C linkage makes the linker match these two by bare name. A changed parameter list in the
// definitions would still link and fail only at run time, so the declarations must be kept in step
// by hand.
int imgFFT(int fd, ImageHead* head);
// The caller supplies the array, one Hist for each band; the FFT test passes two.
void getFFTHist(int fd, Hist* hists);
}

namespace vorn {
namespace {

using test::expected;
using test::openFixture;

// The bytes of samples at a position of a file (what the store's raw layouts read).
std::vector<uint8_t> bytesAt(int fd, int64_t offset, size_t n) {
  // The buffer has its full size before the read, so a failed read is reported by the EXPECT and
  // callers can still index all n bytes, which then need not hold file data.
  std::vector<uint8_t> out(n);
  EXPECT_TRUE(readExactly(fd, out.data(), n, offset));
  return out;
}

TEST(Erdas, GdalFileGivesSamplesAndUnmovedCorner) {
  auto fd = openFixture("e74.lan");
  ImageHead head = test::blankHead();
  ASSERT_EQ(imgErdas(fd.get(), &head), IMG_E74);
  EXPECT_EQ(head.pixelType, PIXEL_USHORT);  // packing code 2 is unsigned
  EXPECT_EQ(head.bands, 2);
  EXPECT_EQ(head.rows, 6);
  EXPECT_EQ(head.columns, 8);
  EXPECT_EQ(head.recordBytes, 16);
  // The stored corner is the first pixel's centre, as GDAL takes it: half a pixel off its corner.
  EXPECT_DOUBLE_EQ(head.x0, 1000.0 + 1.0);
  // The vertical shift is subtracted because y falls down the image: half of dy 3.0 gives 1.5, as
  // half of dx 2.0 gives the 1.0 above.
  EXPECT_DOUBLE_EQ(head.y0, 5000.0 - 1.5);
  EXPECT_DOUBLE_EQ(head.dx, 2.0);
  EXPECT_DOUBLE_EQ(head.dy, 3.0);
  const auto want = expected("e74");
  for (int line = 0; line < 6; ++line) {
    for (int band = 0; band < 2; ++band) {
      const auto got = bytesAt(fd.get(), 128 + (line * 2 + band) * 16, 16);
      for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(std::memcmp(&got[2 * x], &want[((line * 8 + x) * 2 + band) * 2], 2), 0);
      }
    }
  }
}

TEST(Erdas, SevenThreeSizesAreFloatsAndTheWindowIntegers) {
  auto fd = openFixture("e73.lan");
  ImageHead head = test::blankHead();
  ASSERT_EQ(imgErdas(fd.get(), &head), IMG_E73);
  EXPECT_EQ(head.columns, 5);  // 5.7 truncated
  EXPECT_EQ(head.rows, 3);
  EXPECT_EQ(head.left, 10);
  EXPECT_EQ(head.top, 20);
  // The samples are single bytes in one band, so the whole image is 3 rows of 5, or 15 bytes,
  // right after the 128-byte header.
  EXPECT_EQ(bytesAt(fd.get(), 128, 15), expected("e73"));
  // The 7.4 probe must decline this file, otherwise its float sizes would be read as integers.
  EXPECT_EQ(imgErdas74(fd.get(), &head), 0);
}

TEST(Erdas, HeaderWriterRoundTripsAndRefusesWhatItCannotHold) {
  test::ScratchFile file({});
  ImageHead head = test::blankHead();
  head.imageType = IMG_E74;
  head.pixelType = PIXEL_4BITS;
  head.bands = 3;
  head.rows = 4;
  head.columns = 9;
  head.x0 = 12.5;
  ASSERT_EQ(initErdasHead(file.fd(), 0, &head), 128);
  // Nine 4-bit samples take 36 bits, rounded up to 5 whole bytes.
  EXPECT_EQ(head.recordBytes, 5);
  ImageHead probed = test::blankHead();
  ASSERT_EQ(imgErdas(file.fd(), &probed), IMG_E74);
  EXPECT_EQ(probed.pixelType, PIXEL_4BITS);
  EXPECT_EQ(probed.swap, 1);
  EXPECT_EQ(probed.columns, 9);
  // Whatever shift the writer applies to the corner, the probe has to undo it for 12.5 to come
  // back.
  EXPECT_DOUBLE_EQ(probed.x0, 12.5);
  head.pixelType = PIXEL_1BIT;
  EXPECT_EQ(initErdasHead(file.fd(), 0, &head), -1);
  // Going back to a pixel type that can be stored leaves the band count as the only cause for the
  // next refusal; 40000 is above 32767, the largest signed 16-bit value.
  head.pixelType = PIXEL_BYTE;
  head.bands = 40000;
  EXPECT_EQ(initErdasHead(file.fd(), 0, &head), -1);
  unsigned char bytes[4] = {1, 2, 3, 4};
  // Only the first three bytes are reversed, in place, so 1 2 3 becomes 3 2 1.
  EXPECT_EQ(strnrv(bytes, 3), 1);
  EXPECT_EQ(bytes[0], 3);
}

TEST(Elas, HostOrderFileAndOthersThatHold4321) {
  auto fd = openFixture("elas.img");
  ImageHead head = test::blankHead();
  ASSERT_EQ(imgElas(fd.get(), &head), 1);
  EXPECT_EQ(head.rows, 4);
  EXPECT_EQ(head.columns, 6);
  EXPECT_EQ(head.top, 1);
  EXPECT_EQ(head.bands, 2);
  EXPECT_DOUBLE_EQ(head.x0, 300);
  EXPECT_DOUBLE_EQ(head.y0, 700);
  EXPECT_DOUBLE_EQ(head.dx, 4.0);
  EXPECT_DOUBLE_EQ(head.dy, 5.0);
  const auto want = expected("elas");
  for (int line = 0; line < 4; ++line) {
    for (int band = 0; band < 2; ++band) {
      const auto got = bytesAt(fd.get(), 1024 + (line * 2 + band) * 6, 6);
      for (int x = 0; x < 6; ++x) EXPECT_EQ(got[x], want[(line * 6 + x) * 2 + band]);
    }
  }
  // A TIFF file whose byte 28 holds 4321 is not taken for ELAS.
  auto tiff = test::fileBytes(test::fixturePath("strips.tif"));
  // The length is fixed at 2048 so that the file reaches past the 1024 bytes that precede ELAS
  // samples, and a refusal cannot be put down to a short file.
  tiff.resize(2048);
  putField<int32_t>(tiff.data() + 28, 4321, Endian::little);
  test::ScratchFile disguised(tiff);
  EXPECT_EQ(imgElas(disguised.fd(), &head), 0);
}

TEST(Dib, TwentyFourBitRowsAreBottomUpBlueGreenRed) {
  auto fd = openFixture("rgb24.bmp");
  ImageHead head = test::blankHead();
  ASSERT_EQ(imgDIB(fd.get(), &head), 1);
  EXPECT_EQ(head.bands, 3);
  EXPECT_EQ(head.paletteSize, 0);
  EXPECT_EQ(head.recordBytes, 24);
  const auto want = expected("rgb24");
  for (int line = 0; line < 5; ++line) {
    const auto row = bytesAt(fd.get(), head.dataOffset + (4 - line) * 24, 21);
    for (int x = 0; x < 7; ++x) {
      for (int c = 0; c < 3; ++c) EXPECT_EQ(row[x * 3 + c], want[(line * 7 + x) * 3 + 2 - c]);
    }
  }
}

TEST(Dib, LongHeaderPaletteAndItsUpdateLeaveThePixels) {
  const auto before = test::fileBytes(test::fixturePath("pal4.bmp"));
  test::ScratchFile file(before);
  ImageHead head = test::blankHead();
  ASSERT_EQ(imgDIB(file.fd(), &head), 1);
  EXPECT_EQ(head.pixelType, PIXEL_4BITS);
  EXPECT_EQ(head.paletteSize, 16);
  const auto want = expected("pal4");
  for (int line = 0; line < 5; ++line) {
    const auto row = bytesAt(file.fd(), head.dataOffset + (4 - line) * head.recordBytes, 4);
    for (int x = 0; x < 7; ++x) {
      // The left pixel of a pair sits in the high four bits: x 2 is row[1] >> 4 and x 3 is row[1]
      // & 15.
      const int index = x % 2 ? row[x / 2] & 15 : row[x / 2] >> 4;
      EXPECT_EQ(std::memcmp(head.palette[index], &want[(line * 7 + x) * 3], 3), 0) << x << "," << line;
    }
  }
  // A grey ramp gives each entry its own index as value, so an entry written to the wrong place
  // shows up when the file is read again.
  for (int i = 0; i < 16; ++i)
    head.palette[i][0] = head.palette[i][1] = head.palette[i][2] = static_cast<uint8_t>(i);
  EXPECT_EQ(updateDIBIndices(file.fd(), &head), 16);
  const auto after = file.bytes();
  // This must hold before the comparisons below, since std::equal takes the length from the first
  // range and would run past a shorter second one.
  ASSERT_EQ(after.size(), before.size());
  EXPECT_TRUE(std::equal(after.begin() + head.dataOffset, after.end(), before.begin() + head.dataOffset));
  // Together with the pixel check, this confines the change to the bytes from 138 up to
  // dataOffset.
  EXPECT_TRUE(std::equal(after.begin(), after.begin() + 138, before.begin()));
  ImageHead reread = test::blankHead();
  ASSERT_EQ(imgDIB(file.fd(), &reread), 1);
  EXPECT_EQ(reread.palette[7][1], 7);
}

TEST(Dib, CompressedTopDownAndNewFilesBeyondTheFormatAreRefused) {
  auto fd = openFixture("rle8.bmp");
  ImageHead head = test::blankHead();
  EXPECT_EQ(imgDIB(fd.get(), &head), 0);
  auto topDown = test::fileBytes(test::fixturePath("rgb24.bmp"));
  // Byte 22 holds the height, and a negative one means rows stored from the top down. The value is
  // the fixture's 5 rows with the sign turned, so nothing else about the file changes.
  putField<int32_t>(topDown.data() + 22, -5, Endian::little);
  test::ScratchFile file(topDown);
  EXPECT_EQ(imgDIB(file.fd(), &head), 0);
  ImageHead two = test::blankHead();
  two.pixelType = PIXEL_BYTE;
  two.bands = 2;
  two.rows = two.columns = 4;
  EXPECT_EQ(initDIBHead(file.fd(), 0, &two), -1);
  // One band is acceptable, so the second refusal can come only from the 16-bit samples.
  two.bands = 1;
  two.pixelType = PIXEL_SHORT;
  EXPECT_EQ(initDIBHead(file.fd(), 0, &two), -1);
}

TEST(Dib, MonochromeFile) {
  auto fd = openFixture("mono.bmp");
  ImageHead head = test::blankHead();
  ASSERT_EQ(imgDIB(fd.get(), &head), 1);
  EXPECT_EQ(head.pixelType, PIXEL_1BIT);
  const auto want = expected("mono");
  for (int line = 0; line < 5; ++line) {
    const auto row = bytesAt(fd.get(), head.dataOffset + (4 - line) * head.recordBytes, 1);
    // The leftmost pixel is the highest bit, so x 2 is bit 5. The bit is only an index: the
    // palette decides which value is dark, so the comparison goes through it.
    for (int x = 0; x < 7; ++x) EXPECT_EQ(head.palette[row[0] >> (7 - x) & 1][0], want[(line * 7 + x) * 3]);
  }
}

TEST(Ppm, HeadersWithCommentsAndOnOneLine) {
  struct Case {
    const char* file;
    int bands, rows, columns, offset;
  };
  // The offset is the exact length of the text header. A minimal one such as P5 6 3 255 with a
  // single closing white-space byte takes 11 bytes, and reading one byte more or less would shift
  // all samples.
  for (const Case c : {Case{"comment.ppm", 3, 4, 5, 23}, Case{"grey.pgm", 1, 3, 6, 11}}) {
    auto fd = openFixture(c.file);
    ImageHead head = test::blankHead();
    ASSERT_EQ(imgPPM(fd.get(), &head), 1) << c.file;
    EXPECT_EQ(head.bands, c.bands);
    EXPECT_EQ(head.rows, c.rows);
    EXPECT_EQ(head.columns, c.columns);
    EXPECT_EQ(head.dataOffset, c.offset);
    EXPECT_EQ(head.bits, 8);
    const std::string name(c.file);
    EXPECT_EQ(bytesAt(fd.get(), c.offset, static_cast<size_t>(c.rows * c.columns * c.bands)),
              expected(name.substr(0, name.find('.'))));
  }
  auto deep = openFixture("deep.pgm");
  ImageHead head = test::blankHead();
  EXPECT_EQ(imgPPM(deep.get(), &head), 0);
}

TEST(Ppm, NewHeaderHasNoPadding) {
  test::ScratchFile file({});
  ImageHead head = test::blankHead();
  head.bands = 3;
  head.rows = 480;
  head.columns = 640;
  // The text puts the width before the height: 3 bytes for P6, 8 for 640 480 and 4 for 255, line
  // ends included, make 15.
  EXPECT_EQ(initPPMHead(file.fd(), &head), 15);
  EXPECT_EQ(file.bytes(), std::vector<uint8_t>({'P', '6', '\n', '6', '4', '0', ' ', '4', '8', '0', '\n', '2',
                                                '5', '5', '\n'}));
  head.bands = 2;
  EXPECT_EQ(initPPMHead(file.fd(), &head), -1);
}

TEST(Xbm, ToolFileReadsAndOurTextRoundTrips) {
  auto fd = openFixture("bitmap.xbm");
  ImageHead head = test::blankHead();
  ASSERT_EQ(imgXBMP(fd.get(), &head), 1);
  EXPECT_EQ(head.columns, 10);
  EXPECT_EQ(head.rows, 3);
  const auto text = test::fileBytes(test::fixturePath("bitmap.xbm"));
  // Ten columns need 2 bytes a row, so three rows fill 6 bytes.
  std::vector<uint8_t> bits(6, 0);
  ASSERT_TRUE(parseXbmValues(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), 3, 2,
                             2, bits.data(), 2));
  const auto want = expected("bitmap");
  for (int y = 0; y < 3; ++y) {
    // XBM puts the first pixel in the lowest bit, so x 9 is bit 1 of the row's second byte. A set
    // bit is black, hence expected value 0 matches bit 1.
    for (int x = 0; x < 10; ++x) EXPECT_EQ(bits[y * 2 + x / 8] >> (x % 8) & 1, want[y * 10 + x] == 0 ? 1 : 0);
  }
  const std::string ours = formatXbm(16, 2, bits.data(), 2, 2);
  // The two hex digits are copied from the text itself, so this tests only the fixed characters
  // around them: brace, line end, blank and 0x.
  EXPECT_EQ(ours.substr(ours.find('{')),
            "{\n 0x" + std::string(ours.substr(ours.find('{') + 5, 2)) + ours.substr(ours.find('{') + 7));
  std::vector<uint8_t> back(4, 0);
  ASSERT_TRUE(parseXbmValues(ours, 2, 2, 2, back.data(), 2));
  EXPECT_TRUE(std::equal(back.begin(), back.end(), bits.begin()));
  // Hexadecimal, decimal and octal spellings of 31 have to agree, and a value too large for a
  // byte, 0x1ff, ends as 0xff.
  EXPECT_TRUE(parseXbmValues("{0x1f, 31, 037, 0x1ff}", 1, 4, 4, back.data(), 4));
  EXPECT_EQ(back, (std::vector<uint8_t>{31, 31, 31, 0xff}));
}

TEST(Xbm, RewritingTruncatesTheOldText) {
  test::ScratchFile file(std::vector<uint8_t>(5000, 'x'));
  ImageHead head = test::blankHead();
  head.columns = 16;
  head.rows = 2;
  ASSERT_GT(initXBMP(file.fd(), &head, nullptr, 0), 0);
  const auto text = file.bytes();
  ASSERT_GE(text.size(), 2u);
  EXPECT_EQ(std::string(text.end() - 2, text.end()), "};");
  // No samples are passed, yet values are written for the whole image: 16 by 2 pixels are 4 bytes,
  // parted by 3 commas.
  EXPECT_EQ(std::count(text.begin(), text.end(), ','), 3);
  // A binary file that quotes the words after a zero byte is not an XBM file.
  std::string binary("II*\0xxxx tile_width 16 tile_height 16", 37);
  test::ScratchFile disguised(std::vector<uint8_t>(binary.begin(), binary.end()));
  EXPECT_EQ(imgXBMP(disguised.fd(), &head), 0);
}

TEST(Xbm, RowsHeldHighBitFirstAreWrittenLowBitFirst) {
  // The file's first pixel is its byte's lowest bit, however the rows are held in memory.
  test::ScratchFile file(std::vector<uint8_t>{});
  ImageHead head = test::blankHead();
  head.columns = 8;
  head.rows = 1;
  // Marks the row in memory as high bit first, so 0x80 is the leftmost pixel and has to be turned
  // into 0x01 on the way out.
  head.swap = 1;
  const unsigned char firstPixel = 0x80;
  ASSERT_GT(initXBMP(file.fd(), &head, &firstPixel, 1), 0);
  const auto bytes = file.bytes();
  const std::string text(bytes.begin(), bytes.end());
  EXPECT_NE(text.find("0x01}"), std::string::npos) << text;
}

TEST(Fft, HeaderGivesTwoFloatBandsAndTheirStatistics) {
  auto fd = openFixture("spectrum.fft");
  ImageHead head = test::blankHead();
  ASSERT_EQ(imgFFT(fd.get(), &head), 1);
  EXPECT_EQ(head.bands, 2);
  EXPECT_EQ(head.recordBytes, 64);
  EXPECT_EQ(head.dataOffset, 1024);
  // Four records of 64 bytes make 256 bytes, which is 32 samples of 4 bytes in each of the two
  // bands and agrees with the count of 32 below.
  EXPECT_EQ(bytesAt(fd.get(), 1024, 4 * 8 * 8), expected("spectrum"));
  Hist hists[2] = {};
  getFFTHist(fd.get(), hists);
  EXPECT_EQ(hists[0].count, 32);
  const auto want = expected("spectrum");
  float first;
  // Copying the bytes avoids reading a float through a byte pointer that may not be aligned for
  // it.
  std::memcpy(&first, want.data(), 4);
  EXPECT_GE(hists[0].max, first);
  auto shortFile = test::fileBytes(test::fixturePath("spectrum.fft"));
  // One byte less than the 1024 that precede the samples.
  shortFile.resize(1023);
  test::ScratchFile cut(shortFile);
  EXPECT_EQ(imgFFT(cut.fd(), &head), 0);
}

TEST(Headers, DamagedFilesAreRefusedOrDescribedSanely) {
  using ProbeFn = int (*)(int, ImageHead*);
  const std::pair<const char*, ProbeFn> cases[] = {{"e74.lan", imgErdas},   {"elas.img", imgElas},
                                                   {"pal4.bmp", imgDIB},    {"comment.ppm", imgPPM},
                                                   {"bitmap.xbm", imgXBMP}, {"spectrum.fft", imgFFT}};
  for (const auto& [name, probe] : cases) {
    test::forEachDamage(test::fileBytes(test::fixturePath(name)), [probe](const std::vector<uint8_t>& bytes) {
      test::ScratchFile file(bytes);
      ImageHead head = test::blankHead();
      // Declining a damaged file is a valid result. Only a head that the probe vouches for has to
      // meet these bounds, because callers size buffers and index the palette by them.
      if (probe(file.fd(), &head) > 0) {
        EXPECT_GE(head.rows, 1);
        EXPECT_GE(head.columns, 1);
        EXPECT_GE(head.bands, 1);
        EXPECT_GE(head.dataOffset, 0);
        EXPECT_LE(head.paletteSize, 256);
      }
    });
  }
}

}  // namespace
}  // namespace vorn
