// The formats through the store: files opened by the probe chain, read by band-line, written
// back, created new, and stepped through their volumes.
#include <algorithm>
#include <cstring>

#include "core/bytes.h"
#include "fixture.h"
#include "formats/textimage.h"
#include "formats/tiff_image.h"
#include "store/store.h"
#include "support/app_fixture.h"
#include "vorn/formats.h"

namespace vorn {
namespace {

using test::expected;

struct Opened {
  RAMImage* image = nullptr;
  int err = -1;
  explicit Opened(const std::string& path) {
    image = openRAMImage(nullptr, path.c_str(), nullptr, nullptr, &err);
  }
  ~Opened() {
    if (image != nullptr) closeRAMImage(image, nullptr);
  }
};

int sampleBytes(int pixelType) {
  return pixelType == PIXEL_SHORT || pixelType == PIXEL_USHORT                             ? 2
         : pixelType == PIXEL_LONG || pixelType == PIXEL_FLOAT || pixelType == PIXEL_ULONG ? 4
                                                                                           : 1;
}

// The image's samples (host order, as the cache holds them) interleaved by pixel, bands in
// reverse order when reversed is set.
std::vector<uint8_t> interleaved(RAMImage* image, bool reversed = false) {
  const ImageHead& h = image->imageHead;
  const int size = sampleBytes(h.pixelType);
  std::vector<uint8_t> out(static_cast<size_t>(h.rows) * h.columns * h.bands * size);
  for (int y = 0; y < h.rows; ++y) {
    for (int b = 0; b < h.bands; ++b) {
      const uint8_t* line = getRAMImageLine(image, y, b, 1);
      const int to = reversed ? h.bands - 1 - b : b;
      for (int x = 0; x < h.columns; ++x) {
        std::memcpy(&out[((static_cast<size_t>(y) * h.columns + x) * h.bands + to) * size], line + x * size,
                    size);
      }
    }
  }
  return out;
}

struct ReadCase {
  const char* file;
  const char* expect;
  int imageType;
  bool reversed = false;
};

class StoreReads : public ::testing::TestWithParam<ReadCase> {};

TEST_P(StoreReads, PixelsAreThoseTheToolsDecode) {
  const ReadCase& c = GetParam();
  Opened o(test::fixturePath(c.file));
  ASSERT_NE(o.image, nullptr) << c.file << " error " << o.err;
  EXPECT_EQ(o.image->imageHead.imageType, c.imageType);
  auto want = expected(c.expect);
  const auto got = interleaved(o.image, c.reversed);
  if (o.image->imageHead.volumes > 1) want.resize(got.size());  // the first volume
  EXPECT_EQ(got, want) << c.file;
}

INSTANTIATE_TEST_SUITE_P(
    Files, StoreReads,
    ::testing::Values(
        ReadCase{"strips.tif", "strips", IMG_TIFF}, ReadCase{"strips_be.tif", "strips", IMG_TIFF},
        ReadCase{"packbits.tif", "strips", IMG_TIFF}, ReadCase{"tiled16.tif", "tiled16", IMG_TIFF},
        ReadCase{"tiled16_be.tif", "tiled16", IMG_TIFF}, ReadCase{"short_be.tif", "short_be", IMG_TIFF},
        ReadCase{"float.tif", "float", IMG_TIFF}, ReadCase{"palette.tif", "palette", IMG_TIFF},
        ReadCase{"e74.lan", "e74", IMG_E74}, ReadCase{"e73.lan", "e73", IMG_E73},
        ReadCase{"elas.img", "elas", IMG_ELAS}, ReadCase{"rgb24.bmp", "rgb24", IMG_DIB, true},
        ReadCase{"comment.ppm", "comment", IMG_PPM}, ReadCase{"grey.pgm", "grey", IMG_PPM},
        ReadCase{"spectrum.fft", "spectrum", IMG_FFT}, ReadCase{"frames.dcm", "frames", IMG_BIP},
        ReadCase{"plain.dcm", "frames", IMG_BIP}, ReadCase{"rgb.jpg", "rgb", IMG_JPEG},
        ReadCase{"gray.jpg", "gray", IMG_JPEG}, ReadCase{"crlf.pgm", "crlf", IMG_PPM},
        ReadCase{"tabs.ppm", "tabs", IMG_PPM}, ReadCase{"sbyte.tif", "sbyte", IMG_TIFF}));

// The exported whole-file loader takes the layout from the file itself: band-lines in the order
// line × bands + band, the same pixels the store reads.
TEST(StoreFormats, JpegLoaderFillsTheCacheLayout) {
  Opened o(test::fixturePath("rgb.jpg"));
  ASSERT_NE(o.image, nullptr);
  const ImageHead& h = o.image->imageHead;
  const auto want = expected("rgb");
  UniqueFd fd = test::openFixture("rgb.jpg");
  std::vector<unsigned char> data(static_cast<size_t>(h.rows * h.bands * h.columns));
  ASSERT_EQ(loadJPEG(fd.get(), data.data(), h.columns), 1);
  for (int r = 0; r < h.rows; ++r)
    for (int b = 0; b < h.bands; ++b)
      for (int c = 0; c < h.columns; ++c)
        ASSERT_EQ(data[static_cast<size_t>((r * h.bands + b) * h.columns + c)],
                  want[static_cast<size_t>((r * h.columns + c) * h.bands + b)]);
  UniqueFd other = test::openFixture("grey.pgm");
  EXPECT_EQ(loadJPEG(other.get(), data.data(), h.columns), 0);
}

// A file of a known format in a variant that is not read says which variant, and stops the chain
// (no later probe reports a damaged file of its own kind).
TEST(StoreFormats, RefusedFilesFailTheOpenSayingWhy) {
  struct Case {
    const char* file;
    int err;
    const char* says;
  };
  for (const Case c : {
           Case{"planar.tif", RAMERR_HANDLE, "Can't read Tiff with separate planes\n"},
           Case{"lzw.tif", RAMERR_HANDLE, "Can't read Tiff with compression code:5\n"},
           Case{"big.tif", RAMERR_HANDLE, "Can't read Tiff with 64-bit offsets (BigTIFF)\n"},
           Case{"rle8.bmp", RAMERR_HANDLE, "Can't read BMP with RLE compression\n"},
           Case{"os2.bmp", RAMERR_HANDLE, "Can't read BMP with an OS/2 header\n"},
           Case{"alpha.bmp", RAMERR_HANDLE, "Can't read BMP with 32-bit pixels\n"},
           Case{"deep.pgm", RAMERR_HANDLE, "Can't read PPM with a maximum sample value of 65535\n"},
           Case{"text.pgm", RAMERR_HANDLE, "Can't read PPM with text samples (P2)\n"},
           Case{"bits.pbm", RAMERR_HANDLE, "Can't read PPM with packed bitmap samples (P4)\n"},
           Case{"bits-text.pbm", RAMERR_HANDLE, "Can't read PPM with text samples (P1)\n"},
           Case{"meta.dcm", RAMERR_HANDLE, "Can't read DICOM with file meta information\n"},
           Case{"explicit.dcm", RAMERR_HANDLE, "Can't read DICOM with file meta information\n"},
           Case{"bare.dcm", RAMERR_HANDLE, "Can't read DICOM with explicit VR\n"},
           Case{"compressed.dcm", RAMERR_TYPE, "Unable to read compressed DICOM image.\n"},
       }) {
    testing::ConsoleCapture console;
    Opened o(test::fixturePath(c.file));
    EXPECT_EQ(o.image, nullptr) << c.file;
    EXPECT_EQ(o.err, c.err) << c.file;
    EXPECT_EQ(console.text().substr(0, std::strlen(c.says)), c.says) << c.file;
    EXPECT_EQ(console.text().find("invalid BitCount"), std::string::npos) << c.file;
  }
  auto topDown = test::fileBytes(test::fixturePath("rgb24.bmp"));
  putField<int32_t>(topDown.data() + 22, -5, Endian::little);
  test::ScratchFile file(topDown);
  testing::ConsoleCapture console;
  Opened o(file.path());
  EXPECT_EQ(o.err, RAMERR_HANDLE);
  EXPECT_EQ(console.text(), "Can't read BMP with top-down rows\n");
}

// Headers claiming 50000 to 100000 pixels square over a few hundred bytes: refused at open, with
// what the file holds against one line of each band.
TEST(StoreFormats, SmallFilesClaimingHugePicturesAreRefused) {
  struct Case {
    const char* file;
    const char* says;
  };
  for (const Case c :
       {Case{"liar.pgm", "holds 1000 bytes of pixel data, less than one line of each band (60000)"},
        Case{"liar.bmp", "holds 120 bytes of pixel data, less than one line of each band (150000)"},
        Case{"liar.tif", "holds 273 bytes of pixel data, less than one line of each band (300000)"},
        Case{"liar.dcm", "holds 64 bytes of pixel data, less than one line of each band (60000)"},
        Case{"liar.lan", "holds 192 bytes of pixel data, less than one line of each band (400000)"}}) {
    testing::ConsoleCapture console;
    Opened o(test::fixturePath(c.file));
    EXPECT_EQ(o.image, nullptr) << c.file;
    EXPECT_EQ(o.err, RAMERR_HANDLE) << c.file;
    EXPECT_NE(console.text().find(c.says), std::string::npos) << c.file << ": " << console.text();
  }
}

// A text bitmap cut short is read whole when it is first shown: the warning comes then, with the
// values missing; the rows that arrived read as in the whole file, the rest as zeros.
TEST(StoreFormats, ABitmapCutShortWarnsWhenRead) {
  const auto text = test::fileBytes(test::fixturePath("bitmap.xbm"));
  const std::string whole(text.begin(), text.end());
  const std::string cut = whole.substr(0, whole.rfind("0x55"));  // the last row's two values gone
  test::ScratchFile file(std::vector<uint8_t>(cut.begin(), cut.end()), "cut");
  Opened o(file.path()), w(test::fixturePath("bitmap.xbm"));
  ASSERT_NE(o.image, nullptr);
  ASSERT_NE(w.image, nullptr);
  testing::ConsoleCapture console;
  std::vector<unsigned char> got(10), want(10);
  for (int line = 0; line < 3; ++line) {
    getByteBILData(o.image, line, 0, 10, 0, got.data());
    getByteBILData(w.image, line, 0, 10, 0, want.data());
    EXPECT_EQ(got, line < 2 ? want : std::vector<unsigned char>(10, 0)) << line;
  }
  EXPECT_EQ(console.text(),
            "Warning: " + file.path() + " holds 4 bytes of pixel data, 2 fewer than its header claims\n");
}

// A later page that claims what its file cannot hold is refused when it is sought, like a
// first page at the open; the page shown stays.
TEST(StoreFormats, APageClaimingAHugePictureIsNotSought) {
  auto bytes = test::fileBytes(test::fixturePath("pages.tif"));
  constexpr uint32_t kThirdPage = 364;  // as tiffdump lists the directories
  const int entries = bytes[kThirdPage] | bytes[kThirdPage + 1] << 8;
  for (int e = 0; e < entries; ++e) {
    uint8_t* entry = &bytes[kThirdPage + 2 + 12 * e];
    const int tag = entry[0] | entry[1] << 8;
    if (tag == 256 || tag == 257 || tag == 278) {
      putField<uint16_t>(entry + 2, 4, Endian::little);  // LONG
      putField<uint32_t>(entry + 4, 1, Endian::little);
      putField<uint32_t>(entry + 8, 100000, Endian::little);
    }
  }
  test::ScratchFile file(bytes);
  Opened o(file.path());
  ASSERT_NE(o.image, nullptr);
  testing::ConsoleCapture console;
  EXPECT_EQ(getRAMImageVolume(o.image, 3), -1);
  EXPECT_NE(console.text().find("less than one line of each band (100000)"), std::string::npos)
      << console.text();
  EXPECT_EQ(o.image->imageHead.columns, 5);
  EXPECT_EQ(interleaved(o.image), expected("page1"));
}

// A file cut short opens with a warning that gives the bytes missing; the rows it holds read as
// the tools decode them, the rest as zeros.
TEST(StoreFormats, FilesCutShortOpenWithTheShortfall) {
  struct Case {
    const char* file;
    const char* expect;
    int64_t cut;      // bytes taken off the end
    int64_t missing;  // pixel data bytes the warning gives
    bool reversed = false;
  };
  for (const Case c : {Case{"strips.tif", "strips", 39 + 20, 59}, Case{"tiled16.tif", "tiled16", 600, 600},
                       Case{"grey.pgm", "grey", 7, 7}, Case{"comment.ppm", "comment", 16, 16},
                       Case{"e74.lan", "e74", 33, 33}, Case{"elas.img", "elas", 13, 13},
                       Case{"frames.dcm", "frames", 41, 41}, Case{"spectrum.fft", "spectrum", 9, 9},
                       Case{"rgb24.bmp", "rgb24", 30, 30, true}}) {
    auto bytes = test::fileBytes(test::fixturePath(c.file));
    bytes.resize(bytes.size() - static_cast<size_t>(c.cut));
    test::ScratchFile file(bytes, "cut");
    testing::ConsoleCapture console;
    Opened o(file.path());
    ASSERT_NE(o.image, nullptr) << c.file << " " << console.text();
    EXPECT_NE(console.text().find(", " + std::to_string(c.missing) + " fewer than its header claims\n"),
              std::string::npos)
        << c.file << ": " << console.text();
    const auto got = interleaved(o.image, c.reversed);
    auto want = expected(c.expect);
    want.resize(got.size());
    // The first row of the file is held: a DIB's bottom row, every other file's top row.
    const auto row = static_cast<std::ptrdiff_t>(got.size()) / o.image->imageHead.rows;
    if (c.reversed) {
      EXPECT_TRUE(std::equal(got.end() - row, got.end(), want.end() - row)) << c.file;
    } else {
      EXPECT_TRUE(std::equal(got.begin(), got.begin() + row, want.begin())) << c.file;
    }
  }
}

TEST(StoreFormats, TiffPagesAreVolumesOfTheirOwnSize) {
  Opened o(test::fixturePath("pages.tif"));
  ASSERT_NE(o.image, nullptr);
  EXPECT_EQ(getRAMImageVolume(o.image, 2), 2);
  EXPECT_EQ(o.image->imageHead.rows, 3);
  EXPECT_EQ(o.image->imageHead.columns, 8);
  EXPECT_EQ(interleaved(o.image), expected("page2"));
  EXPECT_EQ(getRAMImageVolume(o.image, 0), 3);
  EXPECT_EQ(interleaved(o.image), expected("page3"));
  EXPECT_EQ(getRAMImageVolume(o.image, 0), -2);
  EXPECT_EQ(o.image->volume, 3);
  EXPECT_EQ(getRAMImageVolume(o.image, 1), 1);
  EXPECT_EQ(interleaved(o.image), expected("page1"));
}

TEST(StoreFormats, GifFramesStayAcrossAnEmptiedCache) {
  Opened o(test::fixturePath("anim.gif"));
  ASSERT_NE(o.image, nullptr);
  EXPECT_EQ(getRAMImageVolume(o.image, 2), 2);
  inValidateRAMImage(o.image);
  const ImageHead& h = o.image->imageHead;
  std::vector<uint8_t> rgb;
  for (int y = 0; y < h.rows; ++y) {
    const uint8_t* line = getRAMImageLine(o.image, y, 0, 1);
    for (int x = 0; x < h.columns; ++x) rgb.insert(rgb.end(), h.palette[line[x]], h.palette[line[x]] + 3);
  }
  EXPECT_EQ(o.image->volume, 2);
  EXPECT_EQ(rgb, expected("anim2"));
}

TEST(StoreFormats, DicomFramesAreVolumes) {
  Opened o(test::fixturePath("frames.dcm"));
  ASSERT_NE(o.image, nullptr);
  EXPECT_EQ(o.image->imageHead.mapType, MAP_DICOM);
  EXPECT_EQ(o.image->imageHead.pixelType, PIXEL_SHORT);
  EXPECT_DOUBLE_EQ(o.image->imageHead.dx, 0.5);
  EXPECT_DOUBLE_EQ(o.image->imageHead.dy, 0.25);
  EXPECT_EQ(getRAMImageVolume(o.image, 2), 2);
  const auto all = expected("frames");
  const auto second = interleaved(o.image);
  EXPECT_TRUE(std::equal(second.begin(), second.end(), all.begin() + second.size()));
}

// Writes value into band 0 of line 1 and closes, which writes the line back.
void changeLine(const std::string& path, uint8_t value) {
  Opened o(path);
  ASSERT_NE(o.image, nullptr) << path;
  std::vector<uint8_t> bytes(static_cast<size_t>(o.image->imageHead.columns), value);
  putByteBILData(o.image, 1, 0, o.image->imageHead.columns, 0, bytes.data());
  flushRAMImage(o.image);
}

TEST(StoreFormats, ChangedPixelsOfForeignFilesKeepEverythingElse) {
  for (const char* name : {"strips.tif", "strips_be.tif", "tiled16.tif", "tiled16_be.tif", "rgb24.bmp",
                           "comment.ppm", "e74.lan", "palette.tif"}) {
    const auto before = test::fileBytes(test::fixturePath(name));
    test::ScratchFile file(before, "write");
    changeLine(file.path(), 77);
    Opened o(file.path());
    ASSERT_NE(o.image, nullptr);
    std::vector<uint8_t> line(static_cast<size_t>(o.image->imageHead.columns));
    getByteBILData(o.image, 1, 0, o.image->imageHead.columns, 0, line.data());
    EXPECT_EQ(line.front(), 77) << name;
    EXPECT_EQ(line.back(), 77) << name;
    const auto after = file.bytes();
    EXPECT_EQ(after.size(), before.size()) << name;
    size_t changed = 0;
    for (size_t i = 0; i < before.size() && i < after.size(); ++i) changed += before[i] != after[i];
    EXPECT_LE(changed, static_cast<size_t>(o.image->imageHead.columns) * 2) << name;
  }
}

TEST(StoreFormats, RowsWrittenInRunsLandInTheirStripsWhereStripsAreApart) {
  // strips.tif with its first strip (three rows) moved to the end of the file: rows 2 and 3 then
  // lie apart, and a run of written rows from row 1 must stop between them.
  auto bytes = test::fileBytes(test::fixturePath("strips.tif"));
  const uint32_t ifd = bytes[4] | bytes[5] << 8 | bytes[6] << 16 | uint32_t{bytes[7]} << 24;
  const int entries = bytes[ifd] | bytes[ifd + 1] << 8;
  uint32_t offsets = 0;
  for (int e = 0; e < entries; ++e) {
    const uint8_t* entry = &bytes[ifd + 2 + 12 * e];
    if ((entry[0] | entry[1] << 8) == 273)
      offsets = entry[8] | entry[9] << 8 | entry[10] << 16 | entry[11] << 24;
  }
  ASSERT_NE(offsets, 0u);
  const uint32_t first = bytes[offsets] | bytes[offsets + 1] << 8 | bytes[offsets + 2] << 16 |
                         uint32_t{bytes[offsets + 3]} << 24;
  const uint32_t moved = static_cast<uint32_t>(bytes.size());
  bytes.insert(bytes.end(), bytes.begin() + first, bytes.begin() + first + 117);
  for (int k = 0; k < 4; ++k) bytes[offsets + k] = static_cast<uint8_t>(moved >> (8 * k));
  test::ScratchFile file(bytes, "apart");
  std::vector<uint8_t> top;
  {
    Opened o(file.path());
    ASSERT_NE(o.image, nullptr);
    const ImageHead& h = o.image->imageHead;
    top.assign(getRAMImageLine(o.image, 0, 0, 1), getRAMImageLine(o.image, 0, 0, 1) + h.columns);
    for (int y = 1; y < h.rows; ++y) {
      for (int b = 0; b < h.bands; ++b) {
        std::vector<uint8_t> line(static_cast<size_t>(h.columns), static_cast<uint8_t>(10 * y + b));
        putByteBILData(o.image, y, 0, h.columns, b, line.data());
      }
    }
    flushRAMImage(o.image);
  }
  const auto after = file.bytes();
  EXPECT_TRUE(std::equal(after.begin() + first, after.begin() + first + 117, bytes.begin() + first))
      << "the strip's old place is left alone";
  Opened o(file.path());
  ASSERT_NE(o.image, nullptr);
  const uint8_t* row0 = getRAMImageLine(o.image, 0, 0, 1);
  EXPECT_TRUE(std::equal(top.begin(), top.end(), row0)) << "row 0 was not written";
  for (int y = 1; y < o.image->imageHead.rows; ++y) {
    for (int b = 0; b < o.image->imageHead.bands; ++b) {
      EXPECT_EQ(getRAMImageLine(o.image, y, b, 1)[12], 10 * y + b) << "row " << y << " band " << b;
    }
  }
}

TEST(StoreFormats, PackBitsWritesFailAndChangeNothing) {
  const auto before = test::fileBytes(test::fixturePath("packbits.tif"));
  test::ScratchFile file(before, "write");
  changeLine(file.path(), 1);
  EXPECT_EQ(file.bytes(), before);
}

TEST(StoreFormats, JpegWriteBackReplacesTheFileAndReadsAgain) {
  test::ScratchFile file(test::fileBytes(test::fixturePath("rgb.jpg")), "write");
  {
    Opened o(file.path());
    ASSERT_NE(o.image, nullptr);
    std::vector<uint8_t> grey(static_cast<size_t>(o.image->imageHead.columns), 200);
    for (int line = 0; line < 8; ++line) {
      for (int band = 0; band < 3; ++band)
        putByteBILData(o.image, line, 0, o.image->imageHead.columns, band, grey.data());
    }
  }
  Opened o(file.path());
  ASSERT_NE(o.image, nullptr);
  EXPECT_EQ(o.image->imageHead.bands, 3);
  EXPECT_EQ(o.image->imageHead.recordBytes, 90);
  const uint8_t* line = getRAMImageLine(o.image, 1, 0, 1);
  EXPECT_NEAR(line[5], 200, 12);
}

// A JPEG cut short decodes as libjpeg's own tools decode it: without its end marker the whole
// picture, cut at half the rows that arrived (the rest as libjpeg fills it), with libjpeg's
// warning on the console.
TEST(StoreFormats, AJpegCutShortDecodesTheRowsThatArrived) {
  const auto whole = test::fileBytes(test::fixturePath("cut.jpg"));
  const auto full = expected("cut");
  struct Case {
    size_t keep;
    const char* expect;
    int arrivedRows;  // rows equal to those of the whole file
  };
  for (const Case c : {Case{whole.size() - 2, "cut", 64}, Case{whole.size() / 2, "cut-half", 15}}) {
    std::vector<uint8_t> bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(c.keep));
    test::ScratchFile file(bytes, "cut");
    Opened o(file.path());
    ASSERT_NE(o.image, nullptr) << c.expect;
    testing::ConsoleCapture console;
    const auto got = interleaved(o.image);
    EXPECT_EQ(console.err(), "Premature end of JPEG file\n") << c.expect;
    EXPECT_EQ(got, expected(c.expect)) << c.expect;
    const size_t row = 96 * 3;
    EXPECT_TRUE(
        std::equal(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(row * c.arrivedRows), full.begin()))
        << c.expect;
  }
}

float sampleAt(int pixelType, int x, int y, int b) {
  if (pixelType == PIXEL_1BIT) return static_cast<float>((x + y) % 2);
  if (pixelType == PIXEL_4BITS) return static_cast<float>((x + 3 * y + b) % 16);
  return static_cast<float>(10 * b + y + 4 * x);
}

TEST(StoreFormats, NewFilesOfEveryWrittenFormatReadBack) {
  struct Case {
    int imageType, pixelType, bands;
    bool exact;
  };
  for (const Case c : {Case{IMG_TIFF, PIXEL_BYTE, 3, true}, Case{IMG_TIFF, PIXEL_USHORT, 1, true},
                       Case{IMG_DIB, PIXEL_BYTE, 3, true}, Case{IMG_DIB, PIXEL_BYTE, 1, true},
                       Case{IMG_PPM, PIXEL_BYTE, 3, true}, Case{IMG_E74, PIXEL_SHORT, 2, true},
                       Case{IMG_E74BSQ, PIXEL_BYTE, 2, true}, Case{IMG_XBMP, PIXEL_1BIT, 1, true},
                       Case{IMG_TIFF, PIXEL_1BIT, 1, true}, Case{IMG_TIFF, PIXEL_4BITS, 1, true},
                       Case{IMG_DIB, PIXEL_1BIT, 1, true}, Case{IMG_DIB, PIXEL_4BITS, 1, true},
                       Case{IMG_E73, PIXEL_4BITS, 2, true}, Case{IMG_JPEG, PIXEL_BYTE, 1, false}}) {
    test::ScratchFile file({}, "new");
    ImageHead head = test::blankHead();
    std::snprintf(head.path, sizeof head.path, "%s", file.path().c_str());
    head.imageType = c.imageType;
    head.pixelType = c.pixelType;
    head.bands = c.bands;
    head.rows = 6;
    head.columns = 16;
    head.dataOffset =
        c.imageType == IMG_PPM ? 8 : 0;  // a template's offset (PPM starts its samples after the text)
    head.recordBytes = c.imageType == IMG_JPEG ? 90 : 0;  // a JPEG image's quality
    head.mapType = MAP_GRID;
    head.dx = head.dy = 1;
    head.paletteSize = c.bands == 1 && c.imageType == IMG_DIB ? 1 << pixelBits(c.pixelType) : 0;
    int err = -1;
    RAMImage* image = openRAMImageNew(&head, nullptr, 1, &err);
    ASSERT_NE(image, nullptr) << c.imageType << " error " << err;
    const int columns = image->imageHead.columns;
    std::vector<float> values(static_cast<size_t>(columns));
    for (int y = 0; y < 6; ++y) {
      for (int b = 0; b < c.bands; ++b) {
        for (int x = 0; x < columns; ++x) values[x] = sampleAt(c.pixelType, x, y, b);
        putFloatBILData(image, y, 0, columns, b, values.data());
      }
    }
    closeRAMImage(image, nullptr);
    Opened o(file.path());
    ASSERT_NE(o.image, nullptr) << c.imageType;
    EXPECT_EQ(o.image->imageHead.imageType, c.imageType);
    EXPECT_EQ(o.image->imageHead.bands, c.bands);
    for (int y = 0; y < 6; ++y) {
      for (int b = 0; b < c.bands; ++b) {
        getFloatBILData(o.image, y, 0, columns, b, values.data());
        for (int x = 0; x < columns; ++x) {
          const float want = sampleAt(c.pixelType, x, y, b);
          if (c.exact) {
            ASSERT_EQ(values[x], want)
                << c.imageType << "/" << c.pixelType << " " << x << "," << y << "," << b;
          } else {
            ASSERT_NEAR(values[x], want, 8) << x << "," << y;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace vorn

namespace vorn {
namespace {

// Damaged copies of foreign files opened through the probe chain: refused, or read and written
// back line by line without a crash.
TEST(StoreFormats, DamagedFilesOpenSafelyOrNotAtAll) {
  for (const char* name :
       {"strips.tif", "tiled16.tif", "packbits.tif", "pages.tif", "anim.gif", "rgb.jpg", "pal4.bmp",
        "frames.dcm", "e74.lan", "comment.ppm", "bitmap.xbm", "spectrum.fft"}) {
    test::forEachDamage(test::fileBytes(test::fixturePath(name)), [](const std::vector<uint8_t>& bytes) {
      test::ScratchFile file(bytes, "damaged");
      int err = 0;
      RAMImage* image = openRAMImage(nullptr, file.path().c_str(), nullptr, nullptr, &err);
      if (image == nullptr) return;
      const ImageHead& h = image->imageHead;
      if (static_cast<int64_t>(h.rows) * h.columns * h.bands <= 1 << 22) {
        std::vector<float> line(static_cast<size_t>(h.columns));
        for (int y = 0; y < h.rows; ++y) {
          for (int b = 0; b < h.bands; ++b) getFloatBILData(image, y, 0, h.columns, b, line.data());
        }
        putFloatBILData(image, 0, 0, h.columns, 0, line.data());
        getRAMImageVolume(image, 0);
        getRAMImageVolume(image, -1);
      }
      closeRAMImage(image, nullptr);
    });
  }
}

// Formats handled whole fill their cache at open for the size the header claims: a short file
// claiming a vast picture is refused at once, while a large picture backed by its data opens.
TEST(StoreFormats, ShortFilesClaimingVastPicturesAreRefused) {
  const std::string gif = std::string("GIF89a\xff\xff\xff\xff\0\0\0,\0\0\0\0\1\0\1\0\0\2\2D\1\0;", 29);
  const std::string xbm = "#define b_width 60000\n#define b_height 60000\nstatic char b_bits[] = {0x01};";
  auto jpeg = test::fileBytes(test::fixturePath("gray.jpg"));
  for (size_t i = 0; i + 8 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xff && jpeg[i + 1] == 0xc0) {
      for (size_t k = 5; k < 9; ++k) jpeg[i + k] = k % 2 ? 0xff : 0xdc;  // 65500 × 65500
      break;
    }
  }
  for (const auto& bytes :
       {std::vector<uint8_t>(gif.begin(), gif.end()), std::vector<uint8_t>(xbm.begin(), xbm.end()), jpeg}) {
    test::ScratchFile file(bytes);
    Opened opened(file.path());
    EXPECT_EQ(opened.image, nullptr) << bytes.size();
    EXPECT_EQ(opened.err, 2);
  }
  Opened large(test::fixturePath("large-screen.gif"));
  ASSERT_NE(large.image, nullptr);
  EXPECT_EQ(large.image->imageHead.columns, 4100);
  EXPECT_EQ(large.image->imageHead.palette[getRAMImageLine(large.image, 4099, 0, 1)[4099]][0], 7);
}

// A canvas whose first frame cannot be decoded is filled once and then read as it stands: each
// further line must not seek the file again (which on a tall canvas never ends).
TEST(StoreFormats, AFrameThatFailsIsNotDecodedAgainForEachLine) {
  // 4 × 10000 with a global table of two colours, then a block of no known kind.
  const std::string gif = std::string("GIF89a\x04\0\x10\x27\x80\0\0\0\0\0\xff\xff\xff\x07", 20);
  test::ScratchFile file(std::vector<uint8_t>(gif.begin(), gif.end()));
  Opened opened(file.path());
  ASSERT_NE(opened.image, nullptr);
  testing::ConsoleCapture console;
  for (int line = 0; line < 10000; line += 7) ASSERT_NE(getRAMImageLine(opened.image, line, 0, 1), nullptr);
  const std::string text = console.text();
  EXPECT_EQ(text.find("Error in seek image"), text.rfind("Error in seek image")) << text.substr(0, 200);
}

// Changed lines of a GIF, still or animated, reach its writer, which has none: the write fails
// (and reaches the caller) and the file stays as it was.
TEST(StoreFormats, ChangedGifLinesFailToBeWritten) {
  for (const char* name : {"still87.gif", "still.gif"}) {
    const std::vector<uint8_t> before = test::fileBytes(test::fixturePath(name));
    test::ScratchFile file(before);
    Opened opened(file.path());
    ASSERT_NE(opened.image, nullptr) << name;
    const unsigned char one = 1;
    ASSERT_EQ(putByteBILData(opened.image, 2, 3, 1, 0, &one), 1);
    testing::ConsoleCapture console;
    flushRAMImage(opened.image);
    EXPECT_EQ(console.out(), "writeGIF has not been implemented!!!\n") << name;
    EXPECT_EQ(console.err(), "Error in writing " + file.path() + ": Operation not supported\n") << name;
    EXPECT_EQ(takeWriteFailure(opened.image), file.path() + ": Operation not supported") << name;
    EXPECT_EQ(test::fileBytes(file.path()), before) << name;
  }
}

// A header whose first cache passes 64 MiB while the file does not hold one band-line of each
// band is damaged: the cache alone would take gigabytes.
TEST(StoreFormats, ACacheTheFileCannotBackIsRefused) {
  std::vector<uint8_t> bmp(240, 0);
  const uint32_t fields[] = {240, 0, 54, 40, 1191182343u, 3};  // size, reserved, offset, info, width, height
  std::memcpy(&bmp[2], fields, sizeof fields);
  bmp[0] = 'B', bmp[1] = 'M', bmp[26] = 1, bmp[28] = 8;  // one plane, 8 bits
  test::ScratchFile file(bmp);
  Opened opened(file.path());
  EXPECT_EQ(opened.image, nullptr);
  EXPECT_EQ(opened.err, RAMERR_HANDLE);
  bmp[18] = 100, bmp[19] = bmp[20] = bmp[21] = 0;  // 100 columns: lines past the end read as zeros
  test::ScratchFile narrow(bmp);
  Opened shown(narrow.path());
  ASSERT_NE(shown.image, nullptr);
  EXPECT_EQ(getRAMImageLine(shown.image, 0, 0, 1)[99], 0);

  std::vector<uint8_t> lan(300, 0);  // Erdas 7.4, 16-bit, 554 bands of 524381 columns, 3 rows
  std::memcpy(lan.data(), "HEAD74", 6);
  const uint16_t packing[] = {2, 554};
  const int32_t size[] = {524381, 3};
  std::memcpy(&lan[6], packing, sizeof packing);
  std::memcpy(&lan[16], size, sizeof size);
  test::ScratchFile bands(lan);
  Opened many(bands.path());
  EXPECT_EQ(many.image, nullptr);
  EXPECT_EQ(many.err, RAMERR_HANDLE);

  // Sizes past the store's own limits are refused before any cache size is computed from them.
  std::vector<uint8_t> own(900, 0);
  std::memcpy(own.data(), "IMAGEDEF_MSBL", 13);
  const int32_t header[] = {0, 1, 1, 860, 3, 1929379841, 1936946035, 1936946035};
  std::memcpy(&own[16], header, sizeof header);
  test::ScratchFile vast(own);
  Opened refused(vast.path());
  EXPECT_EQ(refused.image, nullptr);
  EXPECT_EQ(refused.err, RAMERR_HANDLE);
}

TEST(StoreFormats, AFileCutShortSaysItEndsEarly) {
  // strips.tif keeps its directory first and its three strips at 176, 293 and 410: cut inside
  // the second, the first strip reads whole and the rest is zero, reported once.
  std::vector<uint8_t> bytes = test::fileBytes(test::fixturePath("strips.tif"));
  bytes.resize(300);
  const test::ScratchFile file(bytes, "cut");
  testing::ConsoleCapture console;
  Opened cut(file.path());
  ASSERT_NE(cut.image, nullptr) << ramimgError(cut.err);
  const std::vector<uint8_t> pixels = interleaved(cut.image);
  const std::vector<uint8_t> whole = expected("strips");
  const size_t arrived = 117 + (300 - 293);
  ASSERT_EQ(pixels.size(), whole.size());
  EXPECT_TRUE(std::equal(pixels.begin(), pixels.begin() + arrived, whole.begin()));
  EXPECT_TRUE(std::all_of(pixels.begin() + arrived, pixels.end(), [](uint8_t v) { return v == 0; }));
  // The open warns of the shortfall first; the read names the cause once.
  const std::string said = console.err();
  const std::string cause = "Error in reading " + file.path() + ": file ends early\n";
  EXPECT_TRUE(said.size() >= cause.size() &&
              said.compare(said.size() - cause.size(), cause.size(), cause) == 0)
      << said;
  EXPECT_EQ(said.find(cause), said.rfind(cause));
}

}  // namespace
}  // namespace vorn
