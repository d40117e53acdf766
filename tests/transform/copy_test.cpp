/*
 * Runs the entries cropRimgAp and copyRimgAp on small images and compares the samples and console
 * text with worked results. Most tests create memory images under the tags cin and cout, pass
 * those tags as words, and read the output back through band. An entry answers 1 when it succeeds
 * and 0 when it fails, with the reason on the captured console. TearDown closes both tags; tests
 * that need new images midway call it themselves. The last two tests call the block-sum and
 * projection kernels directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <numeric>

#include "apps/samples.h"
#include "core/globals.h"
#include "features/feature.h"
#include "support/app_fixture.h"
#include "transform/trans_kernels.h"

// These declarations are written by hand and have C linkage, so the linker will not notice if
// their parameters stop matching the definitions.
extern "C" int cropRimgAp(const char* prog, int argc, const char** argv);
extern "C" int copyRimgAp(const char* prog, int argc, const char** argv);

namespace vorn {
namespace {

using testing::band;
using testing::ConsoleCapture;
using testing::memoryImage;
using testing::run;

// Each value is computed from its index instead of being added to the one before, so rounding
// errors do not build up along the ramp.
std::vector<float> ramp(int n, float from = 0, float step = 1) {
  std::vector<float> v(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) v[static_cast<size_t>(i)] = from + step * static_cast<float>(i);
  return v;
}

class Copy : public ::testing::Test {
 protected:
  void TearDown() override { testing::closeImages({"cin", "cout"}); }
  ConsoleCapture console;
};

TEST_F(Copy, IntervalsAndShiftedWindows) {
  // Rows start at 0, 7, 14, 21 and 28. Intervals of 2 take rows 0, 2 and 4 and columns 0, 2, 4 and
  // 6, so the second output row is 14, 16, 18, 20.
  memoryImage("cin", 5, 7, 1, PIXEL_BYTE, ramp(35));
  memoryImage("cout", 3, 4, 1, PIXEL_BYTE);
  ASSERT_EQ(run(cropRimgAp, "rimage copy", {"-in", "cin", "-out", "cout", "-dx", "2", "-dy", "2"}), 1)
      << console.text();
  EXPECT_EQ(band(getRAMImageByTag("cout"), 0),
            (std::vector<float>{0, 2, 4, 6, 14, 16, 18, 20, 28, 30, 32, 34}));
  // Frees both tags, so that the next images can use them with other sizes.
  TearDown();
  memoryImage("cin", 2, 3, 1, PIXEL_BYTE, {1, 2, 3, 4, 5, 6});
  memoryImage("cout", 2, 4, 1, PIXEL_BYTE);
  // The window starts two columns left of the image, so output columns 0 to 3 read input columns
  // -2 to 1, and the first two are zeros. Asking for 9 rows of a 2-row image is no error.
  ASSERT_EQ(run(cropRimgAp, "rimage crop", {"-in", "cin", "-out", "cout", "-ic", "-2", "-r", "9"}), 1);
  EXPECT_EQ(band(getRAMImageByTag("cout"), 0), (std::vector<float>{0, 0, 1, 2, 0, 0, 4, 5}));
}

// A run that passes either end of the line, or a line or band outside the image, reads zeros there
// whatever the buffer held.
TEST_F(Copy, MovedRunsAreZerosOutsideTheImage) {
  RAMImage* in = memoryImage("cin", 2, 3, 1, PIXEL_USHORT, {1, 2, 3, 4, 5, 6});
  const SampleMover mover(PIXEL_USHORT, PIXEL_USHORT);
  struct Case {
    int line, band, start, count;
    std::vector<uint16_t> want;
  };
  const Case cases[] = {{1, 0, -2, 7, {0, 0, 4, 5, 6, 0, 0}},
                        {0, 0, 1, 2, {2, 3}},
                        {0, 0, 2, 3, {3, 0, 0}},
                        {2, 0, 0, 3, {0, 0, 0}},
                        {0, 1, 0, 2, {0, 0}},
                        {0, 0, 3, 2, {0, 0}}};
  for (const Case& c : cases) {
    // The filler makes a sample that read leaves untouched differ from the expected zero.
    std::vector<uint16_t> run(c.want.size(), 0xeeee);
    mover.read(in, c.line, c.band, c.start, c.count, run.data());
    EXPECT_EQ(run, c.want) << c.line << " " << c.band << " " << c.start;
  }
}

TEST_F(Copy, WideSamplesMoveUnchanged) {
  for (int type : {PIXEL_LONG, PIXEL_ULONG, PIXEL_SBYTE}) {
    RAMImage* in = memoryImage("cin", 1, 3, 1, type);
    // 16777217 is 2^24 + 1, which a float cannot hold: a copy that passed through float would give
    // 16777216.
    const int32_t wide[] = {16777217, -123456789, 2147483647};
    const int8_t small[] = {-5, 7, -128};
    // The bytes go straight into the cached line, because putFloatBILData takes floats and would
    // round the wide values. updateRAMImageLine must follow, as the store cannot see a direct
    // write by itself.
    std::memcpy(in->getLine(in, 0, 0, 1), type == PIXEL_SBYTE ? static_cast<const void*>(small) : wide,
                type == PIXEL_SBYTE ? 3 : 12);
    updateRAMImageLine(in, 0, 0, 3, 0);
    RAMImage* out = memoryImage("cout", 1, 3, 1, type);
    ASSERT_EQ(run(copyRimgAp, "rimage trans", {"-in", "cin", "-out", "cout"}), 1) << console.text();
    EXPECT_EQ(std::memcmp(out->getLine(out, 0, 0, 1), in->getLine(in, 0, 0, 1), type == PIXEL_SBYTE ? 3 : 12),
              0)
        << type;
    TearDown();
  }
}

TEST_F(Copy, SignedBytesKeepTheirSignInWiderTypes) {
  for (int type : {PIXEL_SHORT, PIXEL_FLOAT, PIXEL_BYTE}) {
    RAMImage* in = memoryImage("cin", 1, 3, 1, PIXEL_SBYTE);
    const int8_t small[] = {-5, 7, -128};
    std::memcpy(in->getLine(in, 0, 0, 1), small, 3);
    updateRAMImageLine(in, 0, 0, 3, 0);
    RAMImage* out = memoryImage("cout", 1, 3, 1, type);
    ASSERT_EQ(run(cropRimgAp, "rimage copy", {"-in", "cin", "-out", "cout"}), 1) << console.text();
    // An unsigned byte cannot hold -5 or -128, so both are clamped to 0 and do not wrap to 251 and
    // 128; the wider types keep the sign.
    EXPECT_EQ(band(out, 0),
              type == PIXEL_BYTE ? (std::vector<float>{0, 7, 0}) : (std::vector<float>{-5, 7, -128}))
        << type;
    TearDown();
  }
}

TEST_F(Copy, ABitOrderIsNoByteOrderOfANewOutput) {
  // A 1-bit image stored most significant bit first, dumped as floats: the host's byte order.
  RAMImage* in = memoryImage("cin", 1, 8, 1, PIXEL_1BIT);
  // For 1-bit samples swap tells the order of bits within a byte, so 0x80 is a 1 in column 0. If
  // the new float file took it over as byte order, 1.0 would read back as a tiny number near 0.
  in->imageHead.swap = 1;
  in->getLine(in, 0, 0, 1)[0] = 0x80;
  updateRAMImageLine(in, 0, 0, 8, 0);
  // The process id keeps parallel runs apart, and removing a leftover file makes sure the command
  // creates a new one.
  const std::string path = ::testing::TempDir() + "bitorder_" + std::to_string(::getpid()) + ".raw";
  std::remove(path.c_str());
  ASSERT_EQ(run(cropRimgAp, "rimage copy",
                {"-in", "cin", "-out", path.c_str(), "-imgid", "BIP", "-pixel", "FLOAT", "-dump", "1"}),
            1)
      << console.text();
  // The output image is listed under its path. It has to be closed before the file is read, since
  // its samples may still be only in the cache.
  testing::closeImages({path.c_str()});
  float samples[8] = {};
  FILE* file = std::fopen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  // Eight floats are read from the very start of the file, so a header in front of the samples
  // would fail the comparison.
  EXPECT_EQ(std::fread(samples, sizeof(float), 8, file), 8U);
  std::fclose(file);
  std::remove(path.c_str());
  EXPECT_EQ(std::vector<float>(samples, samples + 8), (std::vector<float>{1, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(Copy, OneImageAsInputAndOutputReadsTheOriginal) {
  memoryImage("cin", 4, 2, 1, PIXEL_SHORT, {1, 2, 3, 4, 5, 6, 7, 8});
  // With -or 1 the output starts one row down: row 0 stays 1, 2, and rows 1 to 3 receive the
  // original rows 0 to 2. Copying in place from the top without care would spread 1, 2 into every
  // row.
  ASSERT_EQ(run(cropRimgAp, "rimage copy", {"-in", "cin", "-out", "cin", "-or", "1"}), 1) << console.text();
  EXPECT_EQ(band(getRAMImageByTag("cin"), 0), (std::vector<float>{1, 2, 1, 2, 3, 4, 5, 6}));
}

TEST_F(Copy, PaletteBandsAndIndices) {
  RAMImage* in = memoryImage("cin", 1, 3, 1, PIXEL_BYTE, {0, 1, 2});
  in->imageHead.paletteSize = 3;
  const unsigned char palette[3][3] = {{10, 11, 12}, {20, 21, 22}, {30, 31, 32}};
  std::memcpy(in->imageHead.palette, palette, sizeof palette);
  RAMImage* out = memoryImage("cout", 1, 3, 3, PIXEL_BYTE);
  ASSERT_EQ(run(cropRimgAp, "rimage copy", {"-in", "cin", "-out", "cout"}), 1) << console.text();
  // Each index is looked up in the palette, one colour component per output band: index 1 gives
  // 20, 21 and 22 in bands 0, 1 and 2.
  EXPECT_EQ(band(out, 0), (std::vector<float>{10, 20, 30}));
  EXPECT_EQ(band(out, 2), (std::vector<float>{12, 22, 32}));
  // In this option input band 0 stands for the palette indices themselves, and output bands count
  // from 1, so the indices land in band 1 of the zero-based call below.
  ASSERT_EQ(run(cropRimgAp, "rimage copy", {"-in", "cin", "-out", "cout", "-b", "0:2"}), 1);
  EXPECT_EQ(band(out, 1), (std::vector<float>{0, 1, 2}));
}

TEST_F(Copy, BadOptionsFailWithTheirMessages) {
  memoryImage("cin", 2, 2, 3, PIXEL_BYTE);
  memoryImage("cout", 2, 2, 3, PIXEL_BYTE);
  // The images have three bands and no palette, so band 0 and band 9 are both refused, with
  // different messages. The two paths in a missing directory differ by -imgid: with it the command
  // tries to create the file, without it only to open one.
  const struct {
    std::vector<const char*> words;
    const char* message;
  } cases[] = {
      {{"-in", "cin", "-out", "cout", "-b", "0"}, "Invalid indice.\n"},
      {{"-in", "cin", "-out", "cout", "-b", "9"}, "Error in band params.\n"},
      {{"-in", "cin", "-out", "cout", "-b", "1-2:3"}, "Invalid band specification.\n"},
      {{"-in", "cin", "-out", "cout", "-u", "3"}, "invalid update flag (must be 0,1,or 2).\n"},
      {{"-out", "cout"}, "Missing input file.\n"},
      {{"-in", "cin"}, "Missing output file.\n"},
      {{"-in", "none", "-out", "cout"},
       "Error in open none.\nOpen image file error: No such file or directory\n"},
      {{"-in", "cin", "-out", "/nonexistent/x.bil", "-pixel", "WORD"},
       "Error in open /nonexistent/x.bil.\nOpen image file error: No such file or directory\n"},
      {{"-in", "cin", "-out", "/nonexistent/x.bil", "-imgid", "BIL"},
       "Error in open /nonexistent/x.bil.\nError in creating a file: No such file or directory\n"},
      {{"-in", "cin", "-out", "cout", "-xx", "1"}, "Error: 1 unknown param(s).\n"},
  };
  for (const auto& c : cases) {
    // Captured text accumulates, so it is cleared before each case. The comparison covers the
    // whole text, and an extra message fails too.
    console.clear();
    EXPECT_EQ(run(cropRimgAp, "rimage crop", c.words), 0);
    EXPECT_EQ(console.text(), c.message);
  }
  // These come from the other entry: an unknown operation, PC without its eigen file, and an eigen
  // file given to an operation that does not use one.
  const struct {
    std::vector<const char*> words;
    const char* message;
  } transCases[] = {
      {{"-in", "cin", "-out", "cout", "-o", "ZAP"}, "Unknown operation.\n"},
      {{"-in", "cin", "-out", "cout", "-o", "PC"}, "Eigen vector file missing.\n"},
      {{"-in", "cin", "-out", "cout", "-o", "BIN", "-ev", "e"}, "Invalid operation with the -ev option.\n"},
  };
  for (const auto& c : transCases) {
    console.clear();
    EXPECT_EQ(run(copyRimgAp, "rimage trans", c.words), 0);
    EXPECT_EQ(console.text(), c.message);
  }
}

TEST_F(Copy, AbortStopsBetweenRowsAndSucceeds) {
  memoryImage("cin", 3, 2, 1, PIXEL_BYTE, {1, 2, 3, 4, 5, 6});
  memoryImage("cout", 3, 2, 1, PIXEL_BYTE);
  Tcl_Interp* interp = globals().tclInterp;
  ASSERT_NE(interp, nullptr);
  // The abort script lets one row through, then asks for the stop.
  Tcl_Eval(interp, "set ::rows 0; proc vornAbort {} { incr ::rows }");
  // The status is global and outlives the fixture, so it is set back right after the call, before
  // any check; left at 3 it would reach later tests.
  globals().vornStatus = 3;
  const int answer = run(cropRimgAp, "rimage crop", {"-in", "cin", "-out", "cout"});
  globals().vornStatus = 0;
  // A cancelled run also answers 1, so only the console text tells it from a finished one.
  EXPECT_EQ(answer, 1);
  EXPECT_NE(console.text().find("rimage crop canceled...\n"), std::string::npos);
  EXPECT_EQ(band(getRAMImageByTag("cout"), 0), (std::vector<float>{0, 0, 0, 0, 0, 0}));
}

TEST_F(Copy, BlockSumsAndMeans) {
  // Blocks of 2 × 2 leave the fifth column, all nines, without a partner, and it is dropped. The
  // sums are 14, 22, 410 and 6.
  memoryImage("cin", 4, 5, 1, PIXEL_BYTE, {1, 2, 3, 4, 9, 5, 6, 7, 8, 9, 200, 100, 1, 1, 9, 50, 60, 2, 2, 9});
  memoryImage("cout", 2, 2, 1, PIXEL_BYTE);
  ASSERT_EQ(
      run(copyRimgAp, "rimage trans", {"-in", "cin", "-out", "cout", "-o", "AVG", "-dx", "2", "-dy", "2"}), 1)
      << console.text();
  // The means 3.5, 5.5, 102.5 and 1.5 round upwards.
  EXPECT_EQ(band(getRAMImageByTag("cout"), 0), (std::vector<float>{4, 6, 103, 2}));
  ASSERT_EQ(
      run(copyRimgAp, "rimage trans", {"-in", "cin", "-out", "cout", "-o", "bin", "-dx", "2", "-dy", "2"}),
      1);
  // The plain sums are kept except 410, which a byte clamps to 255. The operation name is accepted
  // in lower case too.
  EXPECT_EQ(band(getRAMImageByTag("cout"), 0), (std::vector<float>{14, 22, 255, 6}));
}

// An eigen file of two bands with the given vectors, variances and means.
std::string writeEigen(const std::vector<std::vector<float>>& vectors, const float* variance,
                       const float* mean, bool normalised) {
  const int nb = 2;
  // Private data layout: the int32 flag sits at 512, followed by a variance and a mean of 4 bytes
  // each per band from 516. For two bands that is 532 bytes, with band 1 at 524 and 528.
  std::vector<uint8_t> priv(516 + 8 * nb, 0);
  const int32_t flag = normalised ? 1 : 0;
  std::memcpy(priv.data() + 512, &flag, 4);
  for (int k = 0; k < nb; ++k) {
    std::memcpy(priv.data() + 516 + 8 * k, variance + k, 4);
    std::memcpy(priv.data() + 520 + 8 * k, mean + k, 4);
  }
  const int32_t bands[] = {0, 1};
  FeaturePtr f = makeFeature("EIGENID", bands, 4 * nb + 12, 0, priv.data(), static_cast<int>(priv.size()));
  for (size_t i = 0; i < vectors.size(); ++i) {
    // An item is 12 + 4 × 2 = 20 bytes: the id at 0 and the vector from 12, with the bytes between
    // left at zero.
    std::vector<uint8_t> item(4 * nb + 12, 0);
    const int32_t id = static_cast<int32_t>(i);
    std::memcpy(item.data(), &id, 4);
    std::memcpy(item.data() + 12, vectors[i].data(), 4 * nb);
    addFeatureItem(f, item.data());
  }
  char path[] = "/tmp/vorn-eigen-XXXXXX";
  // mkstemp creates the file and opens it; the descriptor is closed at once because writeFeatures
  // takes the path. The caller must remove the file.
  close(mkstemp(path));
  EXPECT_TRUE(writeFeatures(path, *f));
  return path;
}

TEST_F(Copy, PrincipalComponentsAndBack) {
  // The vectors (s, s) and (s, -s) are orthonormal, so the same vectors also carry the components
  // back to the bands.
  const float s = std::sqrt(0.5f);
  const float variance[] = {4, 9}, mean[] = {10, 20};
  const std::vector<float> values = {12, 8, 15, 10, 21, 17, 26, 20};  // two bands of 1 × 4
  for (bool normalised : {false, true}) {
    const std::string ev = writeEigen({{s, s}, {s, -s}}, variance, mean, normalised);
    memoryImage("cin", 1, 4, 2, PIXEL_FLOAT, values);
    RAMImage* out = memoryImage("cout", 1, 4, 2, PIXEL_FLOAT);
    ASSERT_EQ(run(copyRimgAp, "rimage trans", {"-in", "cin", "-out", "cout", "-o", "PC", "-ev", ev.c_str()}),
              1)
        << console.text();
    // The plain double-precision projection.
    for (int j = 0; j < 4; ++j) {
      // The first pixel is 12 and 21, less the means 2 and 1, which gives 3s = 2.121 and s =
      // 0.707. Normalised, each band is first divided by the root of its variance, 2 or 3, and the
      // first component becomes 0.943.
      double x0 = values[j] - 10.0, x1 = values[4 + j] - 20.0;
      if (normalised) x0 /= 2, x1 /= 3;
      EXPECT_NEAR(band(out, 0)[j], s * (x0 + x1), 1e-4);
      EXPECT_NEAR(band(out, 1)[j], s * (x0 - x1), 1e-4);
    }
    // RPC is given cin again, not the components in cout. With both vectors kept, projecting and
    // going back loses nothing, so the original samples must return.
    ASSERT_EQ(run(copyRimgAp, "rimage trans", {"-in", "cin", "-out", "cout", "-o", "RPC", "-ev", ev.c_str()}),
              1)
        << console.text();
    for (int b = 0; b < 2; ++b) {
      for (int j = 0; j < 4; ++j) EXPECT_NEAR(band(out, b)[j], values[b * 4 + j], 1e-4);
    }
    console.clear();
    // A range that runs downwards is refused.
    EXPECT_EQ(
        run(copyRimgAp, "rimage trans", {"-in", "cin", "-out", "cout", "-ev", ev.c_str(), "-pc", "2-1"}), 0);
    EXPECT_EQ(console.text(), "Error in parse pc bands.\n");
    TearDown();
    // The eigen file describes two bands, so an image of one band cannot be projected and the run
    // must fail.
    memoryImage("cin", 1, 4, 1, PIXEL_FLOAT);
    memoryImage("cout", 1, 4, 1, PIXEL_FLOAT);
    console.clear();
    EXPECT_EQ(run(copyRimgAp, "rimage trans", {"-in", "cin", "-out", "cout", "-ev", ev.c_str()}), 0);
    EXPECT_EQ(console.text(), "Invalid eigen vector features - nBands:2 k:1 bi:1 maxb:0\n");
    TearDown();
    std::remove(ev.c_str());
  }
}

TEST_F(Copy, PcCentresBytesAndKeepsWholeBlocks) {
  const float s = std::sqrt(0.5f);
  // Band 1 has variance 0, so normalising it would divide by zero; its share has to be left out.
  const float variance[] = {1, 0}, mean[] = {10, 20};
  const std::string ev = writeEigen({{s, s}}, variance, mean, true);
  memoryImage("cin", 1, 10, 2, PIXEL_BYTE, std::vector<float>(20, 0));
  RAMImage* in = getRAMImageByTag("cin");
  // Less the mean of 10, columns 0, 3 and 6 give 0, 3 and 6. Byte output is centred on 127.5, so
  // the results are 128, 130 and 132. Column 9 begins a block that is not whole and yields no
  // sample, and the rest of the output row stays 0.
  const float row0[] = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
  putFloatBILData(in, 0, 0, 10, 0, row0);
  RAMImage* out = memoryImage("cout", 1, 10, 1, PIXEL_BYTE);
  ASSERT_EQ(run(copyRimgAp, "rimage trans", {"-in", "cin", "-out", "cout", "-ev", ev.c_str(), "-dx", "3"}), 1)
      << console.text();
  // A band of variance 0 adds nothing; three samples (columns 0, 3, 6) from a span of 10.
  EXPECT_EQ(band(out, 0), (std::vector<float>{128, std::round(127.5f + 3 * s), std::round(127.5f + 6 * s), 0,
                                              0, 0, 0, 0, 0, 0}));
  std::remove(ev.c_str());
}

TEST(TransKernels, BlockSumsAgreeWithAPlainLoop) {
  std::vector<float> row = ramp(37, 0.1f, 0.37f);
  for (int dx : {1, 2, 5}) {
    const int q = 37 / dx;
    // Starting from 1.5 shows that addBlocks adds to what sums holds and does not overwrite it.
    // With 37 samples, dx 2 leaves one over and dx 5 leaves two, which must not be counted.
    std::vector<float> sums(static_cast<size_t>(q), 1.5f), plain(static_cast<size_t>(q), 1.5f);
    addBlocks(row.data(), q, dx, sums.data());
    for (int j = 0; j < q; ++j) {
      for (int x = 0; x < dx; ++x) plain[static_cast<size_t>(j)] += row[static_cast<size_t>(j * dx + x)];
    }
    // The comparison is exact, so the kernel must add samples in the same order as the plain loop:
    // float sums depend on order.
    EXPECT_EQ(sums, plain) << dx;
  }
}

TEST(TransKernels, ProjectionAgreesWithAPlainLoop) {
  Projection p;
  p.nb = 3;
  // Two components of three weights lie one after the other, so component m starts at m × 3; the
  // pixels are interleaved by band in the same way.
  p.vectors = {0.3f, -0.7f, 0.11f, 1.5f, 0.25f, -2.0f};
  p.offsets = {0.5f, -3.25f};
  const std::vector<float> pixels = ramp(3 * 41, -7.3f, 0.91f);
  for (int m = 0; m < 2; ++m) {
    std::vector<float> out(41);
    projectComponent(p, m, pixels.data(), 41, out.data());
    for (int j = 0; j < 41; ++j) {
      // The offset is the starting value and the bands are added in ascending order. The exact
      // comparison below depends on the kernel rounding in the same steps.
      float v = p.offsets[static_cast<size_t>(m)];
      for (int k = 0; k < 3; ++k)
        v += p.vectors[static_cast<size_t>(m * 3 + k)] * pixels[static_cast<size_t>(j * 3 + k)];
      EXPECT_EQ(out[static_cast<size_t>(j)], v);
    }
  }
}

}  // namespace
}  // namespace vorn
