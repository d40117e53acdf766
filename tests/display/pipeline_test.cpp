// The display's pure machinery: display ports, colour layouts and transfer tables, the line
// pipeline (sampling, filters, dithering, strip turns) and pixel packing per visual.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "display/configure/palette.h"
#include "display/masks/masks.h"
#include "display/ports.h"
#include "display/render/line.h"
#include "display/render/packing.h"

namespace {

// A memory image whose band-lines are rows of a vector, reached through the getLine slot only.
struct FakeImage {
  RAMImage image{};
  std::vector<std::vector<unsigned char>> lines;  // band-major: lines[band * rows + row]
  int fetched = 0;

  FakeImage(int pixelType, int columns, int rows, int bands, int bytesPerSample) {
    image.imageHead.pixelType = pixelType;
    image.imageHead.columns = columns;
    image.imageHead.rows = rows;
    image.imageHead.bands = bands;
    lines.assign(static_cast<size_t>(rows * bands),
                 std::vector<unsigned char>(static_cast<size_t>(columns * bytesPerSample + 1)));
    // getLine finds the lines through this address, so a FakeImage must stay where it was built; a
    // copy would still read the lines of the first object.
    image.formatData = this;
    // The lambda captures nothing and so converts to a plain function pointer. It returns a
    // pointer into lines, which the caller must not free.
    image.getLine = [](RAMImage* img, int line, int band, int) -> unsigned char* {
      auto* self = static_cast<FakeImage*>(img->formatData);
      self->fetched += 1;
      return self->lines[static_cast<size_t>(band * img->imageHead.rows + line)].data();
    };
  }
};

std::vector<int> mapOf(DisplayPort& port) {
  return std::vector<int>(port.map, port.map + port.count);
}

TEST(DisplayPort, MapsByDividingByTheZoom) {
  DisplayPort port{};
  dpInit(&port);
  // Position i shows column 10 + i / 2, so each column appears twice; with the flag set, as below,
  // the same columns run backwards.
  ASSERT_NE(dpOpen(&port, 4, 10, 0, 2.0), nullptr);
  EXPECT_EQ(mapOf(port), (std::vector<int>{10, 10, 11, 11}));
  dpOpen(&port, 4, 10, 1, 2.0);
  EXPECT_EQ(mapOf(port), (std::vector<int>{11, 11, 10, 10}));
  dpOpen(&port, 3, 0, 0, 0.5);
  EXPECT_EQ(mapOf(port), (std::vector<int>{0, 2, 4}));
  int* same = port.map;
  // Opening again with the same arguments keeps the map in place.
  dpOpen(&port, 3, 0, 0, 0.5);
  EXPECT_EQ(port.map, same);
  // The reciprocal would give 2 at position 22 of zoom 1.1 from origin 0 (22 / 1.1 = 20 exactly).
  dpOpen(&port, 4096, 0, 0, 1.1);
  for (int i = 0; i < 4096; ++i) ASSERT_EQ(port.map[i], static_cast<int>(i / 1.1)) << i;
  // No width or no zoom gives no map; the zoom is a divisor.
  EXPECT_EQ(dpOpen(&port, 0, 0, 0, 1.0), nullptr);
  EXPECT_EQ(dpOpen(&port, 5, 0, 0, 0.0), nullptr);
  dpClose(&port);
}

TEST(DisplayPort, RangeAndInverseConversions) {
  DisplayPort port{};
  dpInit(&port);
  // The positions show columns 510 to 513, of which an image of 512 columns has the first two. The
  // end is one past the last position inside, hence 0 and 2.
  dpOpen(&port, 4, 510, 0, 1.0);
  int first, end;
  dpRange(&port, 512, &first, &end);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(end, 2);
  for (int flip : {0, 1}) {
    dpOpen(&port, 128, 100, flip, 2.0);
    EXPECT_DOUBLE_EQ(dpScreen(&port, dpImage(&port, 7.25)), 7.25);
  }
  dpClose(&port);
}

TEST(DisplayPalette, LayoutsAndQuantisation) {
  unsigned char table[256][3];
  EXPECT_EQ(createClrIndices(table, 2, 0, 0, 0), 2);
  EXPECT_EQ(table[0][0], 0);
  EXPECT_EQ(table[1][0], 255);
  // There are 8 * 8 * 4 = 256 cells with blue running fastest: cell 1 is blue level 1, 255 / 3 =
  // 85, and cell 4 is green level 1. Cell 255 = 7 * 32 + 7 * 4 + 3 has each colour at its top
  // level.
  EXPECT_EQ(createClrIndices(table, 0, 8, 8, 4), 256);
  EXPECT_EQ(table[1][2], 85);
  EXPECT_EQ(table[4][1], 37);
  EXPECT_EQ(table[255][0], 255);
  EXPECT_EQ(table[255][2], 255);
  // Neither 512 cells nor 4 greys with 256 cells fit in the 256 entries, and the result is 0.
  EXPECT_EQ(createClrIndices(table, 0, 8, 8, 8), 0);
  EXPECT_EQ(createClrIndices(table, 4, 8, 8, 4), 0);
  unsigned char levels[256];
  colorQuantify(nullptr, levels, 28, nullptr, 0);
  // The step is 255 / 27 = 9.44, so level 1 rounds down to 9 and level 2, at 18.89, rounds up to
  // 19.
  EXPECT_EQ(levels[1], 9);
  EXPECT_EQ(levels[2], 19);
  EXPECT_EQ(levels[27], 255);
  // From 130 levels up the step is below 2; the top level is still 255, no entry left unset.
  for (int n : {130, 200, 255}) {
    std::memset(levels, 77, sizeof levels);
    signed char errors[256];
    colorQuantify(errors, levels, n, nullptr, 0);
    EXPECT_EQ(levels[n - 1], 255) << n;
  }
  signed char one[256];
  // One level leaves no step between levels, and its errors must all be 0. The fill of 5 shows
  // that the whole table is written.
  std::memset(one, 5, sizeof one);
  colorQuantify(one, levels, 1, nullptr, 0);
  for (signed char e : one) ASSERT_EQ(e, 0);
}

TEST(DisplayPalette, GammaAndFunctionTable) {
  // Mode 1 bends the curve about the middle: 0.25 gives (2 * 0.25)^2 / 2 = 0.125, and 0.75 mirrors
  // it as 1 - 0.125. With gamma 1 the value passes unchanged.
  EXPECT_NEAR(fgamma(0.25, 2, 1), 0.125, 1e-9);
  EXPECT_NEAR(fgamma(0.75, 2, 1), 0.875, 1e-9);
  EXPECT_DOUBLE_EQ(fgamma(0.5, 1, 7), 0.5);
  EXPECT_DOUBLE_EQ(fgamma(0, 2, 0), 0);
  unsigned char table[256];
  // Inputs 50 to 100 are spread over 0 to 255 and held at the ends: (75 - 50) * 255 / 50 = 127.5,
  // cut to 127.
  CreateFunctionTable(table, 256, 0, 255, 50, 100, nullptr, 1.0, 0);
  EXPECT_EQ(table[10], 0);
  EXPECT_EQ(table[50], 0);
  EXPECT_EQ(table[75], 127);
  EXPECT_EQ(table[100], 255);
  EXPECT_EQ(table[200], 255);
  CreateFunctionTable(table, 256, 30, 200, 7, 7, nullptr, 1.0, 0);
  for (unsigned char v : table) ASSERT_EQ(v, 30);
  CreateFunctionTable(table, 256, 255, 0, 0, 255, nullptr, 1.0, 0);  // inverted
  EXPECT_EQ(table[0], 255);
  EXPECT_EQ(table[255], 0);
}

TEST(DisplayLine, SamplesThroughTheColumnMap) {
  FakeImage img(PIXEL_BYTE, 6, 1, 1, 1);
  for (int i = 0; i < 6; ++i) img.lines[0][i] = static_cast<unsigned char>(10 * i);
  unsigned char lookup[256];
  for (int i = 0; i < 256; ++i) lookup[i] = static_cast<unsigned char>(255 - i);
  // Positions 1 to 3 lie inside, as the arguments 1 and 4 say. The entries -1 and 9 are not
  // columns of the image; their positions take index 0, which the lookup turns into 255 and the
  // plain reader leaves at 0.
  const int map[5] = {-1, 1, 1, 4, 9};
  unsigned char out[5];
  getDataForDisp(&img.image, 0, 0, map, 1, 4, 5, 0, 255, lookup, out);
  EXPECT_EQ(std::vector<int>(out, out + 5), (std::vector<int>{255, 245, 245, 215, 255}));
  getDataForDisplay(&img.image, 0, 0, map, 1, 4, 5, 0, 255, out);
  EXPECT_EQ(std::vector<int>(out, out + 5), (std::vector<int>{0, 10, 10, 40, 0}));
  // Nothing inside: still one fetch.
  img.fetched = 0;
  getDataForDisp(&img.image, 0, 0, map, 0, 0, 5, 0, 255, lookup, out);
  EXPECT_EQ(img.fetched, 1);
  EXPECT_EQ(out[2], 255);
}

TEST(DisplayLine, DecodesPackedAndWideSamples) {
  FakeImage bits(PIXEL_1BIT, 8, 1, 1, 1);
  bits.lines[0][0] = 0x01;
  // Columns 0 and 7 are the two ends of one byte. With swap at 0, column 0 is the lowest bit, set
  // in 0x01; with swap at 1 it is the highest, which is clear.
  const int map[2] = {0, 7};
  unsigned char out[2];
  getDataForDisplay(&bits.image, 0, 0, map, 0, 2, 2, 0, 255, out);
  EXPECT_EQ(out[0], 1);
  bits.image.imageHead.swap = 1;
  getDataForDisplay(&bits.image, 0, 0, map, 0, 2, 2, 0, 255, out);
  EXPECT_EQ(out[0], 0);

  // Shorts take two bytes each. Over the range 0 to 510 the middle value gives 127.5, rounded up
  // to 128, unlike the function tables, which cut to 127.
  FakeImage wide(PIXEL_SHORT, 3, 1, 1, 2);
  const short values[3] = {0, 255, 510};
  std::memcpy(wide.lines[0].data(), values, sizeof values);
  const int cols[3] = {0, 1, 2};
  unsigned char identity[256];
  for (int i = 0; i < 256; ++i) identity[i] = static_cast<unsigned char>(i);
  unsigned char three[3];
  getDataForDisp(&wide.image, 0, 0, cols, 0, 3, 3, 0, 510, identity, three);
  EXPECT_EQ(std::vector<int>(three, three + 3), (std::vector<int>{0, 128, 255}));

  // A narrow range far from zero must not round past 255; NaN and a flat range take index 0.
  FakeImage floats(PIXEL_FLOAT, 3, 1, 1, 4);
  // Near 100000 neighbouring floats are 1/128 apart, so a range of about 0.1 is only some thirteen
  // steps wide and rounding weighs heavily.
  const float f[3] = {100000.1f, std::nanf(""), 7.0f};
  std::memcpy(floats.lines[0].data(), f, sizeof f);
  getDataForDisp(&floats.image, 0, 0, cols, 0, 2, 3, 100000.0f, 100000.1f, identity, three);
  EXPECT_EQ(three[0], 255);
  EXPECT_EQ(three[1], 0);
  const int at2[1] = {2};
  getDataForDisp(&floats.image, 0, 0, at2, 0, 1, 1, 7.0f, 7.0f, identity, three);
  EXPECT_EQ(three[0], 0);
  // A range that starts at an infinite sample (a float file's statistics) gives index 0, on
  // both roads, not a NaN cast.
  for (bool withLookup : {true, false}) {
    std::memset(three, 9, sizeof three);
    if (withLookup) {
      getDataForDisp(&floats.image, 0, 0, cols, 0, 3, 3, -INFINITY, 1e30f, identity, three);
    } else {
      getDataForDisplay(&floats.image, 0, 0, cols, 0, 3, 3, -INFINITY, 1e30f, three);
    }
    EXPECT_EQ(three[0], 0) << withLookup;
    EXPECT_EQ(three[2], 0) << withLookup;
  }
}

TEST(DisplayLine, Filters) {
  unsigned char line[4] = {50, 50, 50, 50}, previous[4] = {};
  filter4(4, line, previous, 0, 0, 1, 0);
  EXPECT_EQ(line[2], 50);
  unsigned char flat[4] = {9, 9, 9, 9};
  filter4(4, flat, previous, 0, 100, 1, 0);
  EXPECT_EQ(flat[3], 100);
  unsigned char relief[4] = {70, 70, 70, 70};
  filter4(4, relief, previous, 2.0f, -1, 1, 0);
  EXPECT_EQ(relief[1], 192);
  // Strongest smoothing: the mean of the 2 x 2 block, rounded half up.
  unsigned char up[3] = {0, 10, 20}, row[3] = {0, 30, 41};
  // The line is filtered in place, yet row[2] uses the old left neighbour, 30. With the new value
  // 10 the sum would be 81 and the result 20.
  filter4(3, row, up, -1000.0f, 0, 0, 0);
  EXPECT_EQ(row[1], 10);  // (30 + 0 + 0 + 10) / 4
  EXPECT_EQ(row[2], 25);  // (41 + 30 + 10 + 20) / 4 = 25.25
}

TEST(DisplayLine, DitheringModes) {
  unsigned char lookup[256], index[256];
  signed char errors[256];
  // Samples below 128 go to cell 0 and the rest to cell 1; errors holds half the distance from the
  // level chosen, 0 or 255. Halving keeps it between -63 and 63, within a signed char.
  for (int i = 0; i < 256; ++i) {
    lookup[i] = static_cast<unsigned char>(i);
    index[i] = static_cast<unsigned char>(i / 128);
    errors[i] = static_cast<signed char>(i < 128 ? i / 2 : (i - 255) / 2);
  }
  const unsigned char in[3] = {100, 100, 100};
  unsigned char out[3] = {1, 1, 1};
  signed char errorLine[5] = {3, 3, 3, 3, 3};
  // Sample 100 has cell 0, yet the ones in out stay: the call does not write 0 over them. Both
  // arrays are therefore cleared before the next call.
  dithering3(3, out, in, lookup, index, errors, errorLine, 0, 0);
  EXPECT_EQ(std::vector<int>(out, out + 3), (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(errorLine[0], 3);  // mode 0 leaves the error line
  std::memset(out, 0, sizeof out);
  std::memset(errorLine, 0, sizeof errorLine);
  // The first sample passes on 100 / 2 = 50. The level 150 is bright and passes on (150 - 255) / 2
  // = -52, which brings the last sample to 100 - 52 = 48, dark again.
  dithering3(3, out, in, lookup, index, errors, errorLine, 1, 0);  // horizontal: levels 100, 150, 48
  EXPECT_EQ(std::vector<int>(out, out + 3), (std::vector<int>{0, 1, 0}));
  EXPECT_EQ(errorLine[0], 50);
  EXPECT_EQ(errorLine[3], 0);  // the entry past the row stays zero
}

TEST(DisplayLine, StripTurns) {
  // Three lines of two pixels.
  const unsigned char strip[6] = {1, 2, 3, 4, 5, 6};
  unsigned char left[6] = {}, right[6] = {};
  // A left turn puts the last pixel of each line in the top row, 2 4 6. A right turn puts the
  // first pixels there, starting from the bottom line, 5 3 1. The final 3 is the width of a result
  // row.
  rotateByteLeft(strip, 2, 3, left, 3);
  EXPECT_EQ(std::vector<int>(left, left + 6), (std::vector<int>{2, 4, 6, 1, 3, 5}));
  rotateByteRight(strip, 2, 3, right, 3);
  EXPECT_EQ(std::vector<int>(right, right + 6), (std::vector<int>{5, 3, 1, 6, 4, 2}));
}

TEST(DisplayLine, StripPutsTurnIntoTheImageAndPutIt) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) GTEST_SKIP() << "no X display";
  const int screen = DefaultScreen(display);
  const int depth = DefaultDepth(display, screen);
  Pixmap pixmap = XCreatePixmap(display, RootWindow(display, screen), 3, 2, static_cast<unsigned>(depth));
  GC gc = XCreateGC(display, pixmap, 0, nullptr);
  XImage* image = XCreateImage(display, DefaultVisual(display, screen), static_cast<unsigned>(depth), ZPixmap,
                               0, nullptr, 3, 2, 32, 0);
  ASSERT_NE(image, nullptr);
  // Xlib works out bytes_per_line because the image was made with 0 for it. The memory comes from
  // calloc since XDestroyImage frees it together with the image.
  image->data = static_cast<char*>(calloc(static_cast<size_t>(image->bytes_per_line) * 2, 1));
  // Three lines of two pixels, valued 1..6 in their lowest byte.
  const int bytes = image->bits_per_pixel / 8;
  std::vector<unsigned char> strip(static_cast<size_t>(6 * bytes), 0);
  for (int i = 0; i < 6; ++i) strip[static_cast<size_t>(i * bytes)] = static_cast<unsigned char>(i + 1);
  auto shown = [&] {
    XImage* back = XGetImage(display, pixmap, 0, 0, 3, 2, AllPlanes, ZPixmap);
    std::vector<int> values;
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 3; ++x) values.push_back(static_cast<int>(XGetPixel(back, x, y) & 0xff));
    }
    XDestroyImage(back);
    return values;
  };
  auto put = depth <= 8 ? Put8BitimageLeft : depth <= 16 ? Put16BitimageLeft : Put24BitimageLeft;
  auto putRight = depth <= 8 ? Put8BitimageRight : depth <= 16 ? Put16BitimageRight : Put24BitimageRight;
  // The strip holds its values in the first byte of each pixel, which is the lowest only with this
  // byte order.
  if (ImageByteOrder(display) == LSBFirst) {
    put(nullptr, 0, display, pixmap, gc, image, 0, 0, 0, 0, 3, 2, strip.data());
    EXPECT_EQ(shown(), (std::vector<int>{2, 4, 6, 1, 3, 5}));
    putRight(nullptr, 0, display, pixmap, gc, image, 0, 0, 0, 0, 3, 2, strip.data());
    EXPECT_EQ(shown(), (std::vector<int>{5, 3, 1, 6, 4, 2}));
  }
  XDestroyImage(image);
  XFreeGC(display, gc);
  XFreePixmap(display, pixmap);
  XCloseDisplay(display);
}

TEST(DisplayPacking, DirectColourByTheVisualsMasks) {
  Visual visual{};
  visual.c_class = TrueColor;
  visual.red_mask = 0xF800;
  visual.green_mask = 0x07E0;
  visual.blue_mask = 0x001F;
  vorn::PixelPacking packing;
  vorn::makePacking(&visual, 16, nullptr, 0, packing);
  const unsigned char r[1] = {255}, g[1] = {0}, b[1] = {0};
  unsigned char out[4] = {};
  vorn::packRow(packing, r, g, b, 1, out);
  uint16_t word;
  std::memcpy(&word, out, 2);
  EXPECT_EQ(word, 0xF800);
  const unsigned char r2[1] = {0x0F}, g2[1] = {0x0F}, b2[1] = {0xFF};
  vorn::packRow(packing, r2, g2, b2, 1, out);
  std::memcpy(&word, out, 2);
  // The channels keep their top 5, 6 and 5 bits: 0x0F gives 1 in red and 3 in green, 0xFF gives
  // 0x1F in blue, together 0x087F.
  EXPECT_EQ(word, (0x0F >> 3 << 11) | (0x0F >> 2 << 5) | 0x1F);

  visual.red_mask = 0xFF0000;
  visual.green_mask = 0x00FF00;
  visual.blue_mask = 0x0000FF;
  vorn::makePacking(&visual, 32, nullptr, 0, packing);
  const unsigned char rr[1] = {255}, gg[1] = {1}, bb[1] = {2};
  vorn::packRow(packing, rr, gg, bb, 1, out);
  uint32_t pixel;
  std::memcpy(&pixel, out, 4);
  EXPECT_EQ(pixel, 0xFF0102u);

  visual.red_mask = 0x3FF00000;  // 10-10-10
  visual.green_mask = 0x000FFC00;
  visual.blue_mask = 0x000003FF;
  vorn::makePacking(&visual, 32, nullptr, 0, packing);
  vorn::packRow(packing, rr, gg, bb, 1, out);
  std::memcpy(&pixel, out, 4);
  // An 8-bit 255 must fill all ten bits, 0x3FF, where a shift by two would stop at 0x3FC.
  EXPECT_EQ(pixel >> 20, 0x3FFu);
}

TEST(DisplayPacking, FusedRowsAgreeWithLookupThenPack) {
  Visual visual{};
  visual.c_class = TrueColor;
  visual.red_mask = 0xFF0000;
  visual.green_mask = 0x00FF00;
  visual.blue_mask = 0x0000FF;
  // Each depth with a lookup that moves levels, then with the identity, whose tables on 8-bit
  // channels only shift.
  const std::pair<int, bool> cases[] = {{32, false}, {32, true},  {24, false},
                                        {24, true},  {16, false}, {16, true}};
  for (const auto& [bits, identity] : cases) {
    // The masks are not set back afterwards, so the 16-bit cases must come last in the list.
    if (bits == 16) {
      visual.red_mask = 0xF800;
      visual.green_mask = 0x07E0;
      visual.blue_mask = 0x001F;
    }
    vorn::PixelPacking packing;
    vorn::makePacking(&visual, bits, nullptr, 0, packing);
    unsigned char lookup[3][256];
    uint32_t folded[3][256];
    for (int c = 0; c < 3; ++c) {
      for (int v = 0; v < 256; ++v) {
        // The factor differs by channel, so swapped channels show. Without the identity, sample 0
        // maps to 11, so positions outside the image are not simply black.
        lookup[c][v] = static_cast<unsigned char>(identity ? v : (v * (c + 3) + 11) % 256);
        // Lookup and packing are folded into one table: a single read turns a sample into its part
        // of the pixel.
        folded[c][v] = packing.parts[c][lookup[c][v]];
      }
    }
    int shifts[3];
    const bool shifted = vorn::tableShifts(folded, shifts);
    // With 5 or 6 bits a channel drops its low bits, so at 16 bits even the identity is no plain
    // shift.
    EXPECT_EQ(shifted, identity && bits != 16) << bits << " bits";
    std::vector<unsigned char> band[3];
    for (int c = 0; c < 3; ++c) {
      for (int x = 0; x < 40; ++x) band[c].push_back(static_cast<unsigned char>(x * 37 + c * 101));
    }
    const unsigned char* lines[3] = {band[0].data(), band[1].data(), band[2].data()};
    // Positions outside the image at both ends, unzoomed runs of every length about the four
    // samples read at once, columns repeated by a zoom and skipped by a shrink.
    std::vector<std::vector<int>> maps = {{-2, -1, 3, 4, 5, 6, 7, 50}, {0, 0, 9, 9, 30, 39, 39, 40}};
    for (int n : {1, 2, 3, 4, 5, 7, 8, 9, 33}) {
      std::vector<int> map{-1};
      for (int i = 0; i < n; ++i) map.push_back(6 + i);
      map.push_back(40);
      maps.push_back(map);
    }
    for (int zoom : {2, 3}) {
      std::vector<int> map;
      for (int i = 0; i < 40; ++i) map.push_back(i / zoom);
      maps.push_back(map);
    }
    for (int step : {2, 3}) {
      std::vector<int> shrink;
      for (int i = 0; i < 40 / step; ++i) shrink.push_back(step * i + 1);
      maps.push_back(shrink);
    }
    // Ends as an unzoomed or a shrunk run has them, steps between that are not.
    maps.push_back({0, 0, 2, 3, 5, 5, 6, 7});
    maps.push_back({1, 2, 5, 6, 7, 9, 11, 13});
    maps.push_back({9, 8, 7, 6, 5});
    for (const std::vector<int>& map : maps) {
      const int count = static_cast<int>(map.size());
      // Finds the positions that lie inside the 40 columns. The ones outside count as sample 0 and
      // still go through the lookup, in the plain rows as in the fused ones.
      int first = 0, end = count;
      while (first < count && map[first] < 0) ++first;
      while (end > first && map[end - 1] >= 40) --end;
      std::vector<unsigned char> l[3];
      for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < count; ++i)
          l[c].push_back(lookup[c][i >= first && i < end ? band[c][map[i]] : 0]);
      }
      // Four bytes a position are enough for all three depths. Both buffers start at zero, so the
      // unused tail compares equal.
      std::vector<unsigned char> plain(static_cast<size_t>(count) * 4), fused(plain.size());
      vorn::packRow(packing, l[0].data(), l[1].data(), l[2].data(), count, plain.data());
      const int step = vorn::mapStep(map.data(), first, end);
      vorn::packFused(folded, nullptr, lines, map.data(), first, end, step, count, packing.bytesPerPixel,
                      fused.data());
      EXPECT_EQ(plain, fused) << bits << " bits, " << count << " positions";
      if (shifted) {
        std::vector<unsigned char> moved(plain.size());
        vorn::packFused(folded, shifts, lines, map.data(), first, end, step, count, packing.bytesPerPixel,
                        moved.data());
        EXPECT_EQ(plain, moved) << bits << " bits, " << count << " positions, shifted";
      }
    }
  }
}

TEST(DisplayPacking, CellsAreLookedUpOnceAndHeldToTheLastCell) {
  Visual visual{};
  visual.c_class = PseudoColor;
  // Cell 1 gives 2 and cell 3 gives 4. Cell 9 is past the four cells and takes the last one, also
  // 4.
  const unsigned long pixels[4] = {0, 2, 74, 4};
  vorn::PixelPacking packing;
  vorn::makePacking(&visual, 8, pixels, 4, packing);
  const unsigned char cells[3] = {1, 3, 9};
  unsigned char out[3];
  vorn::packRow(packing, cells, cells, cells, 3, out);
  EXPECT_EQ(std::vector<int>(out, out + 3), (std::vector<int>{2, 4, 4}));
}

TEST(DisplayMasks, PolygonsAreCutToTheShortRangeNeverWrapped) {
  // 48000 is past 32767; forced into a short it would wrap to 48000 - 65536 = -17536. The ring
  // starts at x = 0, so the last check, that x is not negative, catches such a wrap.
  const std::vector<std::pair<double, double>> ring = {{0, 0}, {48000, 0}, {48000, 10}, {0, 10}};
  const auto cut = vorn::clipToShortRange(ring);
  ASSERT_FALSE(cut.empty());
  for (const auto& [x, y] : cut) {
    EXPECT_GE(x, -32768);
    EXPECT_LE(x, 32767);
  }
  Polyg* p = vorn::ringFromPoints(cut);
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < p->count; ++i) EXPECT_GE(p->points[i].x, 0);
  polygDelete(p);
}

}  // namespace
