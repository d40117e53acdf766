// The own "IMAGEDEF" header: probe and writer, both byte orders, and the probe chain around it.
#include <fcntl.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "../store/support.h"
#include "core/bytes.h"
#include "core/file.h"
#include "formats/own/own.h"

namespace vorn::test {
namespace {

class OwnFormat : public ::testing::Test {
 protected:
  // Runs before the destructor of dir, so images that a test leaves open are closed while their
  // scratch directory still exists.
  void TearDown() override { closeAll(); }
  ScratchDir dir;
};

// A header as a host of the given order writes it.
std::vector<uint8_t> header(Endian order, int type, int pixel, int rows, int columns, int bands,
                            int palette) {
  // The layout is the magic at 0, ten 4-byte integers from 16 to 55, four doubles from 56 to 87,
  // the palette count at 88 and 3-byte palette entries from 92. Room for 256 entries gives 92 +
  // 768 = 860 bytes.
  std::vector<uint8_t> h(860, 0);
  // Both names have 13 characters and differ only in the last one, which tells the byte order. The
  // zero fill behind them ends the string.
  const char* magic = order == Endian::big ? "IMAGEDEF_MSBF" : "IMAGEDEF_MSBL";
  std::memcpy(h.data(), magic, 13);
  // After the pixel type come rows, columns and bands in the order of this list, not of the
  // parameters; 5 and 6 are top and left, and 860 is where samples start.
  const int32_t fields[] = {1, type, MAP_GRID, 860, pixel, bands, rows, columns, 5, 6};
  for (size_t i = 0; i < 10; ++i) putField<int32_t>(h.data() + 16 + 4 * i, fields[i], order);
  const double coordinates[] = {100.5, 200.25, 2.0, -2.0};
  for (size_t i = 0; i < 4; ++i) putField<double>(h.data() + 56 + 8 * i, coordinates[i], order);
  putField<int32_t>(h.data() + 88, palette, order);
  // First component of palette entry 1. A palette count of 0 leaves this byte in the header but
  // outside the used entries.
  h[92 + 3] = 77;
  return h;
}

TEST_F(OwnFormat, BothByteOrdersProbeToTheSameDescription) {
  for (const Endian order : {Endian::big, Endian::little}) {
    const std::string path = dir.file(order == Endian::big ? "msbf.img" : "msbl.img");
    const UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT, 0600));
    const auto bytes = header(order, IMG_BIP, PIXEL_BYTE, 4, 10, 3, 2);
    ASSERT_TRUE(writeAll(fd.get(), bytes.data(), bytes.size(), 0));
    ImageHead head{};
    // Planted beyond the header's two palette entries, to show that the probe copies no more than
    // the count.
    head.palette[5][0] = 99;
    FormatData data;
    ASSERT_EQ(probeOwnFile(fd.get(), path.c_str(), &head, &data), 1);
    EXPECT_EQ(head.imageType, IMG_BIP);
    EXPECT_EQ(head.rows, 4);
    EXPECT_EQ(head.columns, 10);
    EXPECT_EQ(head.bands, 3);
    EXPECT_EQ(head.top, 5);
    EXPECT_EQ(head.left, 6);
    EXPECT_EQ(head.swap, 1);
    // An interleaved record holds all bands: 10 columns of 3 one-byte samples.
    EXPECT_EQ(head.recordBytes, 30);
    // The head was zeroed beforehand, so the -1 is set by the probe.
    EXPECT_EQ(head.background, -1);
    EXPECT_EQ(head.x0, 100.5);
    EXPECT_EQ(head.dy, -2.0);
    EXPECT_EQ(head.palette[1][0], 77);
    EXPECT_EQ(head.palette[5][0], 99);  // entries past the count are left alone
    // The header exactly, without samples, is still recognised.
    EXPECT_EQ(fileSize(fd.get()), 860);
  }
}

TEST_F(OwnFormat, ReversingAHeaderSwapsItsNumericFields) {
  auto big = header(Endian::big, IMG_BSQ, PIXEL_SHORT, 3, 4, 2, 0);
  const auto little = header(Endian::little, IMG_BSQ, PIXEL_SHORT, 3, 4, 2, 0);
  reverseHead(big.data());
  // The first 16 bytes are skipped because the two magics differ by design. The palette byte 77
  // lies inside the compared range and must stay where it is, since single bytes have no order to
  // swap.
  EXPECT_TRUE(std::equal(big.begin() + 16, big.end(), little.begin() + 16));
}

TEST_F(OwnFormat, RecordLengthsFollowThePixelType) {
  // Bits are rounded up to whole bytes: 9 one-bit samples take 2 bytes and 5 four-bit samples take
  // 3. Only the pixel-interleaved record is multiplied by the bands, 10 * 3 = 30; the
  // line-interleaved one covers a single band.
  struct Case {
    int type, pixel, columns, bands, record;
  } cases[] = {
      {IMG_BSQ, PIXEL_1BIT, 9, 1, 2}, {IMG_BIP, PIXEL_BYTE, 10, 3, 30}, {IMG_BIL, PIXEL_4BITS, 5, 2, 3}};
  for (const Case& c : cases) {
    const std::string path = dir.file("r.img");
    const UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600));
    const auto bytes = header(hostEndian(), c.type, c.pixel, 2, c.columns, c.bands, 0);
    writeAll(fd.get(), bytes.data(), bytes.size(), 0);
    ImageHead head{};
    FormatData data;
    ASSERT_EQ(probeOwnFile(fd.get(), path.c_str(), &head, &data), 1);
    EXPECT_EQ(head.recordBytes, c.record);
  }
}

TEST_F(OwnFormat, TheWriterRaisesSmallOffsetsAndKeepsARawZero) {
  // Offset 100 would put samples inside the header and is raised to 860, while 1000 is kept and
  // the file extended to it. With 0 the header is still written and 860 returned, but the head
  // keeps its 0, which marks the file as raw.
  struct Case {
    int offset, result, after;
    int64_t size;
  } cases[] = {{100, 860, 860, 860}, {1000, 1000, 1000, 1000}, {0, 860, 0, 860}};
  for (const Case& c : cases) {
    const std::string path = dir.file("w.img");
    // All cases share one name. Without O_TRUNC the last one could still find the 1000 bytes of
    // the case before it and miss its expected size of 860.
    const UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600));
    ImageHead head = describe(path, IMG_BIL, PIXEL_BYTE, 2, 2, 1);
    head.dataOffset = c.offset;
    EXPECT_EQ(writeOwnHeader(fd.get(), 0, &head), c.result);
    EXPECT_EQ(head.dataOffset, c.after);
    EXPECT_EQ(fileSize(fd.get()), c.size);
  }
}

TEST_F(OwnFormat, WritingThenProbingGivesBackEveryStoredField) {
  ImageHead head = describe(dir.file("all.img"), IMG_BIL, PIXEL_FLOAT, 3, 7, 2, 1);
  head.mapType = 17;
  head.top = 11;
  head.left = 12;
  head.x0 = 3.25;
  head.y0 = -8;
  head.dx = 0.5;
  head.dy = 0.75;
  head.paletteSize = 2;
  head.palette[1][2] = 200;
  head.bits = 8;  // disagrees with the pixel type; the probe derives it again
  ASSERT_EQ(createImage(&head), 860);
  int err = -1;
  RAMImage* image = openRAMImage(nullptr, head.path, nullptr, nullptr, &err);
  ASSERT_NE(image, nullptr);
  // Refers into the open image, so the image must not be closed before the last comparison.
  const ImageHead& back = image->imageHead;
  EXPECT_EQ(back.imageType, IMG_BIL);
  EXPECT_EQ(back.pixelType, PIXEL_FLOAT);
  EXPECT_EQ(back.mapType, 17);
  EXPECT_EQ(back.swap, 1);
  EXPECT_EQ(back.top, 11);
  EXPECT_EQ(back.left, 12);
  EXPECT_EQ(back.x0, 3.25);
  EXPECT_EQ(back.y0, -8);
  EXPECT_EQ(back.dx, 0.5);
  EXPECT_EQ(back.dy, 0.75);
  EXPECT_EQ(back.paletteSize, 2);
  EXPECT_EQ(back.palette[1][2], 200);
  EXPECT_EQ(back.bits, 32);
  // A line-interleaved record is one band of one line, 7 floats of 4 bytes. Three lines of two
  // bands add 168 bytes to the 860-byte header, which gives the file size of 1028.
  EXPECT_EQ(back.recordBytes, 28);
  EXPECT_EQ(std::filesystem::file_size(head.path), 860u + 3 * 2 * 28);
}

TEST_F(OwnFormat, ARawFileIsDescribedByItsCallersHead) {
  ImageHead head = describe(dir.file("raw.img"), IMG_BIL, PIXEL_BYTE, 100, 200, 3);
  head.dataOffset = 0;
  int err = -1;
  RAMImage* image = openRAMImageNew(&head, nullptr, 0, &err);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->imageHead.dataOffset, 0);
  // 100 lines of 3 bands with 200 bytes each make 60000, with nothing added for a header.
  EXPECT_EQ(std::filesystem::file_size(head.path), 60000u);
  std::vector<uint8_t> all(60000);
  const UniqueFd fd(::open(head.path, O_RDONLY));
  ASSERT_TRUE(readExactly(fd.get(), all.data(), all.size(), 0));
  // The first 860 bytes matter most here, as a magic left in them would be nonzero. ASSERT stops
  // at the first such byte instead of reporting thousands.
  for (const uint8_t v : all) ASSERT_EQ(v, 0);  // the header was overwritten by the samples
}

TEST_F(OwnFormat, PixelInterleavedFilesNeedWholeByteSamplesForSeveralBands) {
  ImageHead several = describe(dir.file("bits.img"), IMG_BIP, PIXEL_4BITS, 4, 4, 2);
  EXPECT_EQ(createImage(&several), -1);
  // A single band has nothing to interleave, so packed bits are accepted here.
  ImageHead one = describe(dir.file("bit.img"), IMG_BIP, PIXEL_1BIT, 4, 4, 1);
  EXPECT_EQ(createImage(&one), 860);
  int err = -1;
  // Creating the file as line-interleaved first leaves a valid file on disk. The refusal by
  // createRAMImage is then due to the changed type in the head, not to a file that cannot be
  // opened.
  several.imageType = IMG_BIL;
  ASSERT_EQ(createImage(&several), 860);
  several.imageType = IMG_BIP;
  EXPECT_EQ(createRAMImage(several.path, &several, nullptr, &err), nullptr);
  EXPECT_EQ(err, RAMERR_HANDLE);
}

// Files written by NumPy (tests/data/own/make.py) for a little-endian reader.
TEST_F(OwnFormat, FilesWrittenElsewhereReadInEveryLayout) {
  if (std::endian::native != std::endian::little)
    GTEST_SKIP() << "the fixtures are made for little-endian hosts";
  struct Case {
    const char* name;
    int type, pixel;
  } cases[] = {{"bil_short_msbf.img", IMG_BIL, PIXEL_SHORT},
               {"bsq_float_msbl.img", IMG_BSQ, PIXEL_FLOAT},
               {"bip_byte_msbf.img", IMG_BIP, PIXEL_BYTE},
               {"bip_short_msbl_swapped.img", IMG_BIP, PIXEL_SHORT}};
  for (const Case& c : cases) {
    const std::string path = std::string(VORN_TEST_DATA) + "/own/" + c.name;
    int err = -1;
    RAMImage* image = openRAMImage(nullptr, path.c_str(), nullptr, nullptr, &err);
    ASSERT_NE(image, nullptr) << c.name << ": " << ramimgError(err);
    EXPECT_EQ(image->imageHead.imageType, c.type);
    EXPECT_EQ(image->imageHead.pixelType, c.pixel);
    EXPECT_EQ(image->imageHead.x0, 10.0);
    for (int band = 0; band < 3; ++band) {
      for (int line = 0; line < 5; ++line) {
        for (int column = 0; column < 4; ++column) {
          const double v = 100 * band + 10 * line + column;
          const double expected = c.pixel == PIXEL_SHORT   ? v * 7 - 1000
                                  : c.pixel == PIXEL_FLOAT ? v * 0.5 - 60.25
                                                           : v;
          EXPECT_EQ(getFloatPixelValue(image, column, line, band), expected) << c.name;
        }
      }
    }
    closeRAMImage(image, nullptr);
  }
}

// Registered probes run around the built-in ones.
std::vector<std::string> probeCalls;
// Returning 0 declines the file and lets the next probe in the chain run.
int firstProbe(int, const char*, ImageHead*, void**) {
  probeCalls.push_back("first");
  return 0;
}
int secondProbe(int, const char*, ImageHead*, void**) {
  probeCalls.push_back("second");
  return 0;
}
int claimingProbe(int, const char*, ImageHead* head, void** data) {
  probeCalls.push_back("claim");
  *head = describe("", IMG_BIL, PIXEL_BYTE, 2, 2, 1);
  *data = std::malloc(16);  // released with free by the store
  // A positive result claims the file and ends the search.
  return IMG_BIL;
}
int abortingProbe(int, const char*, ImageHead*, void**) {
  probeCalls.push_back("abort");
  // Does not return to the probe: the entry pushed after it must be missing from the recorded
  // calls.
  imageTypeInitAbort(nullptr, "giving up\n");
  probeCalls.push_back("not reached");
  return 0;
}

TEST_F(OwnFormat, RegisteredProbesRunBeforeOrAfterTheBuiltInOnes) {
  const std::string path = dir.file("unknown.bin");
  // Long enough for the pixels that the claiming probe describes at byte 860.
  { std::ofstream(path) << "not an image at all" << std::string(900, ' '); }
  // The record is a global, so it is emptied before each step to hold only the calls of the next
  // open.
  probeCalls.clear();
  // With flag 0 the latest probe goes to the front, so adding first and then second makes second
  // run first.
  ASSERT_NE(imgTypeAdd(firstProbe, 0), nullptr);
  ASSERT_NE(imgTypeAdd(secondProbe, 0), nullptr);
  int err = -1;
  EXPECT_EQ(openRAMImage(nullptr, path.c_str(), nullptr, nullptr, &err), nullptr);
  EXPECT_EQ(err, RAMERR_TYPE);
  EXPECT_EQ(probeCalls, (std::vector<std::string>{"second", "first"}));
  probeCalls.clear();
  // Both are registered already. Adding them again must not make either run twice, so two calls
  // are expected and not four.
  imgTypeAdd(secondProbe, 1);
  imgTypeAdd(firstProbe, 1);
  openRAMImage(nullptr, path.c_str(), nullptr, nullptr, &err);
  EXPECT_EQ(probeCalls, (std::vector<std::string>{"second", "first"}));
  probeCalls.clear();
  // Placed in front, it ends the whole open: the other two are not asked, and the error is
  // RAMERR_HANDLE instead of the RAMERR_TYPE of an unknown file.
  imgTypeAdd(abortingProbe, 0);
  EXPECT_EQ(openRAMImage(nullptr, path.c_str(), nullptr, nullptr, &err), nullptr);
  EXPECT_EQ(err, RAMERR_HANDLE);
  EXPECT_EQ(probeCalls, std::vector<std::string>{"abort"});
  // Left in the list, it would end the next open before the claiming probe gets its turn.
  imgTypeRemove(abortingProbe);
  // With flag 1 it goes behind the two declining probes, which are therefore recorded before it.
  imgTypeAdd(claimingProbe, 1);
  probeCalls.clear();
  RAMImage* image = openRAMImage(nullptr, path.c_str(), nullptr, nullptr, &err);
  ASSERT_NE(image, nullptr);
  EXPECT_NE(image->formatData, nullptr);
  EXPECT_EQ(probeCalls, (std::vector<std::string>{"second", "first", "claim"}));
  closeRAMImage(image, nullptr);
  // The registry belongs to the process and not to the fixture, so it is emptied here to keep
  // these probes out of later opens.
  imgTypeFree();
}

TEST_F(OwnFormat, AProbeListBuiltInCIsFreedByTheCAllocator) {
  // imgTypeDelete releases the node it unlinks with free, so the nodes have to come from malloc;
  // memory from new must not be given to free.
  auto* second = static_cast<ImgType*>(std::malloc(sizeof(ImgType)));
  auto* first = static_cast<ImgType*>(std::malloc(sizeof(ImgType)));
  *second = {secondProbe, nullptr};
  *first = {firstProbe, second};
  // Removing the first node gives back a new head. The old pointer is dead after this call, so
  // only the returned one may be used; removing the last node gives null.
  ImgType* list = imgTypeDelete(first, firstProbe);
  EXPECT_EQ(list, second);
  EXPECT_EQ(imgTypeDelete(list, secondProbe), nullptr);
}

TEST_F(OwnFormat, TheCNamesWriteAndProbeTheHeader) {
  const std::string path = dir.file("c.img");
  const UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600));
  ImageHead head = describe(path, IMG_BIP, PIXEL_BYTE, 4, 5, 3);
  head.dataOffset = 100;
  // The requested offset of 100 is raised to 860, as with writeOwnHeader.
  EXPECT_EQ(initBASIC(fd.get(), &head), 860);
  ImageHead back{};
  // The header alone is enough to be recognised; no samples have been written.
  EXPECT_EQ(imgBASIC(fd.get(), &back), 1);
  EXPECT_EQ(back.imageType, IMG_BIP);
  EXPECT_EQ(back.recordBytes, 15);
  const UniqueFd other(::open(dir.file("none.img").c_str(), O_RDWR | O_CREAT, 0600));
  // An empty file is simply declined with 0, the same answer as for a foreign format.
  EXPECT_EQ(imgBASIC(other.get(), &back), 0);
}

}  // namespace
}  // namespace vorn::test
