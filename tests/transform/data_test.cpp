/*
 * Checks image commands and drawing calls on small images whose expected pixels can be worked out
 * by hand. A test puts images under the tags "din" and "dout", runs a command on those tags or
 * calls the library directly, then compares one band's values or the whole console text. The
 * header tests instead write a real file in a temporary directory, run the command on it and read
 * it back, so they see the disk as well as memory. In the application runs 1 means success and 0
 * failure. An image is closed before its tag goes to one of another shape.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "support/app_fixture.h"
#include "vorn/region.h"
#include "vorn/transform.h"

// C linkage leaves the parameter types out of the symbol, so the linker would not notice if one of
// these declarations drifted from its definition.
extern "C" int dataRimgAp(const char* prog, int argc, const char** argv);
extern "C" int rfmRimgAp(const char* prog, int argc, const char** argv);
extern "C" int sectRimgAp(const char* prog, int argc, const char** argv);

namespace vorn {
namespace {

using testing::band;
using testing::ConsoleCapture;
using testing::memoryImage;
using testing::run;

// GoogleTest builds a new fixture for each test and calls TearDown after it. Some tests also call
// TearDown in their body to free the tags for another shape, so closeImages has to accept tags
// that no image holds at that moment.
class SmallApps : public ::testing::Test {
 protected:
  void TearDown() override { testing::closeImages({"din", "dout"}); }
  ConsoleCapture console;
};

TEST_F(SmallApps, AsciiDataInEachLayout) {
  // The text gives the layout, first band (from 1), band count, x, y, width and height, then the
  // values. In the first case BIL puts 10 20 into band 1 and 30 40 into band 2 of the same row,
  // and column 2 stays 0. A short list repeats its last value, and the repeats are whole numbers:
  // 2.9 is followed by 2, 2. In the fifth case the second band would be band 3 of a two-band
  // image, so the 6 is dropped.
  const struct {
    int bands, pixel;
    const char* text;
    std::vector<float> band0, band1;
  } cases[] = {
      {2, PIXEL_BYTE, "BIL 1 2 0 0 2 1 10 20 30 40", {10, 20, 0}, {30, 40, 0}},
      {1, PIXEL_BYTE, "BSQ 1 1 0 0 3 1 7", {7, 7, 7}, {}},
      {1, PIXEL_FLOAT, "BSQ 1 1 0 0 3 1 2.9", {2.9f, 2, 2}, {}},
      {3, PIXEL_BYTE, "BIP 2 2 0 0 1 1 5 6", {0, 0, 0}, {5, 0, 0}},
      {2, PIXEL_BYTE, "BIP 2 2 1 0 1 1 5 6", {0, 0, 0}, {0, 5, 0}},
      {2, PIXEL_BYTE, "BSQ 1 2 1 0\n2 1 1 2 3 4", {0, 1, 2}, {0, 3, 4}},
  };
  for (const auto& c : cases) {
    RAMImage* image = memoryImage("din", 1, 3, c.bands, c.pixel);
    EXPECT_EQ(parseASCIIData(image, c.text), 1) << c.text;
    EXPECT_EQ(band(image, 0), c.band0) << c.text;
    // An empty band1 marks a case whose image has one band, so there is no second band to read.
    if (!c.band1.empty()) {
      EXPECT_EQ(band(image, 1), c.band1) << c.text;
    }
    TearDown();
  }
}

TEST_F(SmallApps, AsciiDataErrors) {
  // The cases share this image of one band, which is what makes a start band of 2 an error. Each
  // text breaks off or goes wrong at one header field, and the message names that field.
  RAMImage* image = memoryImage("din", 2, 2, 1, PIXEL_BYTE);
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"RGB 1 1 0 0 1 1 5", "imgid must be BSQ or BIL or BIP\n"},
      {"BS 1 1 0 0 1 1", "Error in parsing imgid\n"},
      {"BSQ 2 1 0 0 1 1", "Error in parsing startBand\n"},
      {"BSQ 1 0 0 0 1 1", "Error in parsing nbands\n"},
      {"BSQ 1 1 -1 0 1 1", "Error in parsing x\n"},
      {"BSQ 1 1 0", "Error in parsing y\n"},
      {"BSQ 1 1 0 0 0 1", "Error in parsing width\n"},
      {"BSQ 1 1 0 0 1", "Error in parsing height\n"},
  };
  for (const auto& c : cases) {
    // The capture goes on collecting, and the comparison is with the whole text, so the output of
    // the previous case must go first.
    console.clear();
    EXPECT_EQ(parseASCIIData(image, c.text), 0);
    EXPECT_EQ(console.text(), c.message);
  }
  image->imageHead.paletteSize = 4;
  // Palette indices are held within the palette; rows past the image are left out.
  EXPECT_EQ(parseASCIIData(image, "BSQ 1 1 0 1 2 3 -3 9 1 1 1 1"), 1);
  // The block is two wide and three high from row 1 of a two-row image. With four palette entries
  // -3 becomes 0 and 9 becomes 3 in row 1, and the four ones belong to rows 2 and 3, which do not
  // exist.
  EXPECT_EQ(band(image, 0), (std::vector<float>{0, 0, 0, 3}));
}

// The header may claim far more values than the image or the text holds: only what the text
// gives is kept, the claimed rest repeats the last value, and the block is cut to the image.
TEST_F(SmallApps, AsciiDataClaimingAVastBlock) {
  RAMImage* image = memoryImage("din", 2, 3, 2, PIXEL_BYTE);
  // Column 0 lies left of the block. Row 0 of the first band takes 4 and then 5.5, which a byte
  // image stores as 6. What follows repeats the last value as the whole number 5, in the second
  // band too.
  EXPECT_EQ(parseASCIIData(image, "BSQ 1 2 1 0 2000000000 2000000000 4 5.5"), 1);
  EXPECT_EQ(band(image, 0), (std::vector<float>{0, 4, 6, 0, 5, 5}));
  EXPECT_EQ(band(image, 1), (std::vector<float>{0, 5, 5, 0, 5, 5}));
  // BIP runs through the bands of one pixel first: 1 and 2 go to bands 1 and 2 of column 0, 3
  // falls to a band the image lacks, and the later pixels repeat 3. The claimed size, 2000000000 x
  // 2000000000 x 3, is above the signed 64-bit range, so it cannot simply be multiplied out. Row 0
  // keeps the previous result.
  EXPECT_EQ(parseASCIIData(image, "BIP 1 2000000000 0 1 2000000000 3 1 2 3"), 1);
  EXPECT_EQ(band(image, 0), (std::vector<float>{0, 4, 6, 1, 3, 3}));
  EXPECT_EQ(band(image, 1), (std::vector<float>{0, 5, 5, 2, 3, 3}));
}

TEST_F(SmallApps, LinesAndPolygons) {
  RAMImage* image = memoryImage("din", 3, 5, 1, PIXEL_BYTE);
  // The arguments after the image are band, value, then both ends as x, y. From (0,0) to (3,1) the
  // line paints (0,0), (1,0), (2,1) and (3,1), hence 4.
  EXPECT_EQ(rimgDrawLine(image, 0, 9, 0, 0, 3, 1), 4);
  EXPECT_EQ(band(image, 0), (std::vector<float>{9, 9, 0, 0, 0, 0, 0, 9, 9, 0, 0, 0, 0, 0, 0}));
  // The line starts left of the image, and only (0,2) and (1,2) change. The next one lies wholly
  // in column 5, just past the last column, and gives 0.
  EXPECT_EQ(rimgDrawLine(image, 0, 4, -2, 2, 1, 2), 3);
  EXPECT_EQ(rimgDrawLine(image, 0, 4, 5, 0, 5, 0), 0);
  EXPECT_EQ(band(image, 0), (std::vector<float>{9, 9, 0, 0, 0, 0, 0, 9, 9, 0, 4, 4, 0, 0, 0}));
  TearDown();
  image = memoryImage("din", 4, 6, 1, PIXEL_BYTE);
  Polyg* square = polygCreate(4);
  const PolygPoint corners[] = {{1, 1}, {4, 1}, {4, 3}, {1, 3}};
  // The copy takes its size from corners, so that array must not hold more points than polygCreate
  // was asked for.
  std::memcpy(square->points, corners, sizeof corners);
  EXPECT_GT(rimgDrawPolygon(image, 0, 7, square), 0);
  // The fill leaves out the right and bottom edges: corners 1 to 4 across and 1 to 3 down paint
  // columns 1 to 3 of rows 1 and 2.
  EXPECT_EQ(band(image, 0),
            (std::vector<float>{0, 0, 0, 0, 0, 0, 0, 7, 7, 7, 0, 0, 0, 7, 7, 7, 0, 0, 0, 0, 0, 0, 0, 0}));
  // Four corners give 3, the number of segments when the last corner is not joined back to the
  // first.
  EXPECT_EQ(rimgDrawPolyLine(image, 0, 2, square), 3);
  polygDelete(square);
}

TEST_F(SmallApps, DataThroughTheApplication) {
  RAMImage* image = memoryImage("din", 1, 2, 1, PIXEL_BYTE);
  ASSERT_EQ(run(dataRimgAp, "rimage data", {"-in", "din", "-data", "BSQ 1 1 0 0 2 1 3 4", "-u", "0"}), 1);
  EXPECT_EQ(band(image, 0), (std::vector<float>{3, 4}));
  // The last two rows show failures from deeper down reaching the caller: the system's text for a
  // name that cannot be opened, and the parser's own message, each with result 0.
  const struct {
    std::vector<const char*> words;
    const char* message;
  } cases[] = {
      {{"-in", "din"}, "missing data scripts\n"},
      {{"-data", "BSQ"}, "missing input IMGID\n"},
      {{"-in", "none", "-data", "BSQ"},
       "Error in open ramimg: none\nOpen image file error: No such file or directory\n"},
      {{"-in", "din", "-data", "BSQ 1"}, "Error in parsing nbands\n"},
  };
  for (const auto& c : cases) {
    console.clear();
    EXPECT_EQ(run(dataRimgAp, "rimage data", c.words), 0);
    EXPECT_EQ(console.text(), c.message);
  }
}

TEST_F(SmallApps, SectionsIntoAndOutOfTargets) {
  std::vector<float> values(60);
  // The pixel at row r, column c holds 6 * r + c, so an output value tells which pixel it came
  // from.
  for (int i = 0; i < 60; ++i) values[static_cast<size_t>(i)] = static_cast<float>(i);
  memoryImage("din", 10, 6, 1, PIXEL_FLOAT, values);
  RAMImage* out = memoryImage("dout", 3, 12, 1, PIXEL_FLOAT);
  ASSERT_EQ(
      run(sectRimgAp, "rimage section", {"-in", "din", "-out", "dout", "-sect", "0,0,0,9", "-row", "2,1,10"}),
      1)
      << console.text();
  // The section runs down column 0, rows 0 to 9, and gives 0, 6, 12 up to 54. The target "2,1,10"
  // is x, y and length, so in an output 12 wide the first value lands at index 12 + 2 = 14.
  std::vector<float> expected(36, 0);
  for (int k = 0; k < 10; ++k) expected[static_cast<size_t>(12 + 2 + k)] = static_cast<float>(6 * k);
  EXPECT_EQ(band(out, 0), expected);
  // A column target running past the image writes what lies inside.
  ASSERT_EQ(
      run(sectRimgAp, "rimage section", {"-in", "din", "-out", "dout", "-sect", "5,0,5,9", "-col", "0,1,5"}),
      1);
  // Five samples are spread over the ten rows of column 5, not taken from its first five: sample 0
  // is 5 and sample 1 is 17, the value of row 2. The output has only rows 1 and 2 for them, so the
  // other three have no place.
  EXPECT_EQ(band(out, 0)[12], 5);
  EXPECT_EQ(band(out, 0)[24], 17);
  TearDown();
  // OSECT from the bands of one pixel: the list starts at band 3 of six.
  memoryImage("din", 6, 6, 6, PIXEL_BYTE);
  RAMImage* in = getRAMImageByTag("din");
  // Only pixel (5,5) is filled, with 10 in the first band up to 60 in the sixth, so the values
  // read back name their bands.
  for (int b = 0; b < 6; ++b) {
    const float v = static_cast<float>(10 * (b + 1));
    putFloatBILData(in, 5, 5, 1, b, &v);
  }
  out = memoryImage("dout", 1, 4, 1, PIXEL_BYTE);
  // With OSECT the section lies in the output and the pixel list in the input. The band pair 3:1
  // starts the list of four at input band 3 and writes output band 1.
  ASSERT_EQ(
      run(sectRimgAp, "rimage section",
          {"-in", "din", "-out", "dout", "-op", "OSECT", "-sect", "0,0,3,0", "-pix", "5,5,4", "-b", "3:1"}),
      1)
      << console.text();
  EXPECT_EQ(band(out, 0), (std::vector<float>{30, 40, 50, 60}));
  ASSERT_EQ(
      run(sectRimgAp, "rimage section",
          {"-in", "din", "-out", "dout", "-op", "OSECT", "-sect", "0,0,3,0", "-pix", "5,5,4", "-b", "5:1"}),
      1);
  // From band 5 only two bands are left, so 50 and 60 are stretched over the four pixels of the
  // section.
  EXPECT_EQ(band(out, 0), (std::vector<float>{50, 50, 60, 60}));
}

TEST_F(SmallApps, SectionErrors) {
  memoryImage("din", 2, 2, 1, PIXEL_BYTE);
  memoryImage("dout", 2, 2, 1, PIXEL_BYTE);
  // Each row expects a single message, so the order of checks matters. The rows with -op isect and
  // -rs bi name no section either, yet the bad option is what gets reported.
  const struct {
    std::vector<const char*> words;
    const char* message;
  } cases[] = {
      {{"-in", "din", "-out", "dout", "-sect", "0,0,1", "-row", "0,0,1"}, "Invalid section specification.\n"},
      {{"-in", "din", "-out", "dout", "-row", "0,0,1"}, "Section specification missing.\n"},
      {{"-in", "din", "-out", "dout", "-sect", "0,0,1,1", "-row", "0,0,0"}, "Invalid row specification.\n"},
      {{"-in", "din", "-out", "dout", "-sect", "0,0,1,1", "-pix", "0,0"}, "Invalid pix specification.\n"},
      {{"-in", "din", "-out", "dout", "-sect", "0,0,1,1"}, "Section target missing.\n"},
      {{"-in", "din", "-out", "dout", "-op", "isect"}, "Unknown option: isect\n"},
      {{"-in", "din", "-out", "dout", "-rs", "bi"}, "Invalid resampling option.\n"},
      {{"-out", "dout", "-sect", "0,0,1,1", "-col", "0,0,1"}, "Input image missing.\n"},
      {{"-in", "din", "-out", "gone", "-sect", "0,0,1,1", "-col", "0,0,1"},
       "Error in open: gone\nOpen image file error: No such file or directory\n"},
  };
  for (const auto& c : cases) {
    console.clear();
    EXPECT_EQ(run(sectRimgAp, "rimage section", c.words), 0);
    EXPECT_EQ(console.text(), c.message);
  }
}

// A file of the own layout with its 860-byte header, 3 bands of 100 rows.
std::string ownFile(const char* dir, int type, int offset) {
  // The name follows the offset, so a headerless file and one with a header can be told apart.
  // Pixels hold band, row, 1, 2, so any line read back shows where it was written.
  const std::string path = std::string(dir) + (offset == 0 ? "/raw.bsq" : "/own.bsq");
  ImageHead head{};
  std::strcpy(head.path, path.c_str());
  head.pixelType = PIXEL_BYTE;
  head.imageType = type;
  head.mapType = MAP_GRID;
  head.rows = 100;
  head.columns = 4;
  head.bands = 3;
  head.bits = 8;
  head.recordBytes = 4;
  head.dataOffset = offset;
  head.background = -1;
  head.dx = head.dy = 1;
  // The braces above set the descriptor to 0, which is a valid one, so it has to be set to -1
  // explicitly.
  head.dataFd = -1;
  int err = 0;
  RAMImage* image = openRAMImageNew(&head, nullptr, 1, &err);
  // GoogleTest's ASSERT macros return without a value, so a function that returns a string has to
  // use EXPECT.
  EXPECT_NE(image, nullptr);
  for (int b = 0; b < 3; ++b) {
    for (int r = 0; r < 100; ++r) {
      const float v[4] = {static_cast<float>(b), static_cast<float>(r), 1, 2};
      putFloatBILData(image, r, 0, 4, b, v);
    }
  }
  ramImageHist(image, 0, 1, 1);
  EXPECT_NE(image->hists, nullptr);
  closeRAMImage(image, nullptr);
  return path;
}

TEST_F(SmallApps, RformExchangesRowsAndBandsOverTheSameBytes) {
  // mkdtemp overwrites the six X characters in place, so this must be a writable array and not a
  // pointer to a literal.
  char dir[] = "/tmp/vorn-rform-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string path = ownFile(dir, IMG_BSQ, 860);
  int err = 0;
  RAMImage* image = openRAMImage("din", path.c_str(), nullptr, nullptr, &err);
  ASSERT_NE(image, nullptr);
  // The histogram is built so that the later check for null can show that rform drops it.
  ramImageHist(image, 0, 1, 1);
  // The command gets the path of a file that is already open, and the checks below read the head
  // of that open image. Of the values given, -dx 0 leaves dx at 1 and -left -5 ends as 0, while 7
  // and 100.25 are taken as they are.
  ASSERT_EQ(
      run(rfmRimgAp, "rimage rform",
          {"-in", path.c_str(), "-imgid", "BIL", "-dx", "0", "-left", "-5", "-top", "7", "-x0", "100.25"}),
      1)
      << console.text();
  EXPECT_EQ(image->imageHead.imageType, IMG_BIL);
  EXPECT_EQ(image->imageHead.rows, 3);
  EXPECT_EQ(image->imageHead.bands, 100);
  EXPECT_EQ(image->imageHead.dx, 1.0);
  EXPECT_EQ(image->imageHead.left, 0);
  EXPECT_EQ(image->imageHead.top, 7);
  EXPECT_EQ(image->hists, nullptr);
  // BSQ line r of band b is BIL line b of band r.
  float v[4];
  getFloatBILData(image, 2, 0, 4, 37, v);
  EXPECT_EQ(v[0], 2);
  EXPECT_EQ(v[1], 37);
  closeRAMImage(image, nullptr);
  // Opening the file again by path alone takes the layout from the disk, which shows that the
  // header itself was rewritten.
  RAMImage* again = openRAMImage(nullptr, path.c_str(), nullptr, nullptr, &err);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->imageHead.imageType, IMG_BIL);
  EXPECT_EQ(again->imageHead.x0, 100.25);
  EXPECT_EQ(again->imageHead.bands, 100);
  closeRAMImage(again, nullptr);

  const struct {
    std::vector<const char*> words;
    const char* message;
  } cases[] = {
      {{"-in", path.c_str(), "-imgid", "bil"}, "Invalid imgid!\n"},
      {{"-in", path.c_str(), "-imgid", "E74"}, "Error: possible incompatible redefine.\n"},
      {{"-imgid", "BSQ"}, "Missing input image!\n"},
      {{"-in", "/nonexistent/x"}, "Error in open /nonexistent/x.\nOpen image file error\n"},
  };
  for (const auto& c : cases) {
    console.clear();
    EXPECT_EQ(run(rfmRimgAp, "rimage rform", c.words), 0);
    EXPECT_EQ(console.text(), c.message);
  }
  // rmdir removes only an empty directory, so the file has to go first.
  std::remove(path.c_str());
  rmdir(dir);
}

TEST_F(SmallApps, RformLeavesHeaderlessFilesAlone) {
  char dir[] = "/tmp/vorn-rform-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string path = ownFile(dir, IMG_BSQ, 0);
  FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  // The data is 3 bands of 100 rows of 4 bytes, 1200 in all.
  std::vector<unsigned char> before(1200), after(1200);
  const size_t n = std::fread(before.data(), 1, before.size(), f);
  std::fclose(f);
  EXPECT_EQ(n, 1200u);
  // Without a header the file opens only with its description.
  ImageHead head{};
  std::strcpy(head.path, path.c_str());
  head.pixelType = PIXEL_BYTE;
  head.imageType = IMG_BSQ;
  head.rows = 100;
  head.columns = 4;
  head.bands = 3;
  head.bits = 8;
  head.recordBytes = 4;
  head.background = -1;
  head.dx = head.dy = 1;
  head.dataFd = -1;
  int err = 0;
  RAMImage* raw = openRAMImage("din", path.c_str(), &head, nullptr, &err);
  ASSERT_NE(raw, nullptr);
  console.clear();
  // The refusal must come before any change: -x0 is given ahead of -imgid, yet both fields keep
  // their old values.
  EXPECT_EQ(run(rfmRimgAp, "rimage rform", {"-in", raw->tag, "-x0", "5", "-imgid", "BIL"}), 0);
  EXPECT_EQ(console.text(), "Updating this image head is not supported.\n");
  EXPECT_EQ(raw->imageHead.imageType, IMG_BSQ);
  EXPECT_EQ(raw->imageHead.x0, 0.0);
  closeRAMImage(raw, nullptr);
  // The file is read after the image is closed, so anything written on closing would show up as
  // well.
  f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(std::fread(after.data(), 1, after.size(), f), 1200u);
  std::fclose(f);
  EXPECT_EQ(before, after);
  std::remove(path.c_str());
  rmdir(dir);
}

TEST_F(SmallApps, ExportedCommandsAnswerTheApplicationsResult) {
  memoryImage("din", 2, 2, 1, PIXEL_BYTE, {1, 2, 3, 4});
  RAMImage* out = memoryImage("dout", 2, 2, 1, PIXEL_BYTE);
  // The counts passed below must match the word arrays, the two command words included.
  Tcl_Interp* interp = Tcl_CreateInterp();
  const char* copy[] = {"vorn", "copy", "-in", "din", "-out", "dout"};
  EXPECT_EQ(rimgCopy(nullptr, interp, 6, copy), TCL_OK);
  EXPECT_EQ(band(out, 0), (std::vector<float>{1, 2, 3, 4}));
  const char* georef[] = {"vorn", "geo", "-in", "din", "-out", "dout", "-p", "@0,1,1"};
  EXPECT_EQ(rimgGeoref(nullptr, interp, 8, georef), TCL_OK);
  // The parameters move the picture one column to the right: output column 1 takes input column 0,
  // giving 1 and 3. Column 0 has no source and becomes 0, replacing what the copy left there.
  EXPECT_EQ(band(out, 0), (std::vector<float>{0, 1, 0, 3}));
  const char* bad[] = {"vorn", "geo", "-in", "din"};
  EXPECT_EQ(rimgGeoref(nullptr, interp, 4, bad), TCL_ERROR);
  // The message is built from the first two words, and the string belongs to the interpreter, so
  // it is read before the interpreter is deleted.
  EXPECT_STREQ(Tcl_GetStringResult(interp), "Exec error from vorn geo");
  const char* usage[] = {"vorn", "copy"};
  console.clear();
  EXPECT_EQ(rimgCopy(nullptr, interp, 2, usage), TCL_OK);
  // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(console.text().rfind("Usage: rimage copy -in IN", 0), 0u);
  Tcl_DeleteInterp(interp);
}

}  // namespace
}  // namespace vorn
