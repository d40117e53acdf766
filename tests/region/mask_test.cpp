// Bit masks: storage, bit orders, runs, line writes in the three directions and port reads.
#include <gtest/gtest.h>

#include <vector>

#include "vorn/region.h"

namespace {

bool isSet(const BitMask& m, int row, int column) {
  // Column 10 is bit 2 of byte 1 in its row. The width is not consulted, so callers can also look
  // at the spare bits up to bytesPerLine * 8.
  return (m.data[row * m.bytesPerLine + column / 8] & bitMask[m.bitOrder][column % 8]) != 0;
}

std::vector<int> setColumns(const BitMask& m, int row) {
  std::vector<int> columns;
  // Stops at the width; spare bits need a separate check with isSet.
  for (int c = 0; c < m.width; ++c)
    if (isSet(m, row, c)) columns.push_back(c);
  return columns;
}

TEST(Mask, OpenPadsRowsAndFillsSpareBits) {
  // Ten columns take two bytes, so three rows take six, and the fill value covers the six spare
  // bits of each row too.
  BitMask* m = maskCreate(10, 3, 255);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->bytesPerLine, 2);
  EXPECT_EQ(m->pad, 8);
  EXPECT_EQ(m->borrowed, 0);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(m->data[i], 255) << i;
  // Reopening replaces the bits.
  ASSERT_NE(maskOpen(m, 17, 2, 0), nullptr);
  EXPECT_EQ(m->bytesPerLine, 3);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(m->data[i], 0);
  EXPECT_EQ(maskDelete(m), 0);
}

TEST(Mask, RefusesNegativeSizes) {
  BitMask m;
  // A mask on the stack has to be initialised before it is opened. After the refused open its data
  // is still null, so there is nothing to close.
  maskInit(&m);
  EXPECT_EQ(maskOpen(&m, -1, 4, 0), nullptr);
  EXPECT_EQ(m.data, nullptr);
  EXPECT_EQ(maskCreate(4, -2, 0), nullptr);
}

TEST(Mask, BitOrderSelectsTheColumnZeroBit) {
  for (int order : {0, 1}) {
    BitMask* m = maskCreate(16, 1, 0);
    // The order can be changed after creation because an all-clear mask reads the same in both
    // orders.
    m->bitOrder = order;
    maskTurnOnSeg(m, 0, 0, 1);
    // Order 0 puts column 0 in the lowest bit, order 1 in the highest.
    EXPECT_EQ(m->data[0], order == 0 ? 1 : 128);
    maskDelete(m);
  }
}

// Lists the columns from from up to but not including to, as the segments do.
std::vector<int> range(int from, int to) {
  std::vector<int> v;
  for (int x = from; x < to; ++x) v.push_back(x);
  return v;
}

struct SegCase {
  int width, row, x0, x1;
  std::vector<int> expected;
};

TEST(Mask, TurnOnSegClipsToTheMask) {
  // The end column is exclusive, so 2..5 sets 2, 3 and 4, and a reversed pair sets nothing. The
  // run 7..33 takes the last bit of byte 0, all of bytes 1 to 3 and the first bit of byte 4.
  const std::vector<SegCase> cases = {
      {16, 0, 3, 3, {}},
      {16, 0, -5, 2, {0, 1}},
      {16, 0, 6, 18, range(6, 16)},
      {16, 0, 2, 5, {2, 3, 4}},
      {16, 0, 5, 3, {}},
      {16, -1, 0, 5, {}},
      {16, 1, 0, 5, {}},  // row past the height
      {16, 0, -9, -1, {}},
      {16, 0, 16, 20, {}},
      {40, 0, 7, 33, range(7, 33)},  // whole bytes between the ends
      {40, 0, 8, 32, range(8, 32)},
      {13, 0, 0, 100, range(0, 13)},
  };
  for (int order : {0, 1}) {
    for (const SegCase& c : cases) {
      BitMask* m = maskCreate(c.width, 1, 0);
      m->bitOrder = order;
      maskTurnOnSeg(m, c.row, c.x0, c.x1);
      // The mask has a single row, so for the cases with row -1 or 1 this shows that nothing
      // spilled into row 0.
      EXPECT_EQ(setColumns(*m, 0), c.expected) << c.x0 << ".." << c.x1 << " order " << order;
      // Spare bits past the width stay clear.
      for (int x = c.width; x < m->bytesPerLine * 8; ++x) EXPECT_FALSE(isSet(*m, 0, x));
      maskDelete(m);
    }
  }
}

TEST(Mask, PutLineInTheThreeDirections) {
  // Any nonzero value sets its bit, so 7 counts just like 1.
  const unsigned char rowValues[4] = {0, 7, 0, 1};
  const unsigned char columnValues[3] = {1, 0, 0};
  BitMask* m = maskCreate(4, 3, 0);
  maskPutLine(m, 1, rowValues, 0);
  EXPECT_EQ(setColumns(*m, 1), (std::vector<int>{1, 3}));
  maskDelete(m);

  m = maskCreate(4, 3, 0);
  maskPutLine(m, 0, columnValues, 1);  // runs down column width - 1 - line
  EXPECT_TRUE(isSet(*m, 0, 3));
  EXPECT_EQ(setColumns(*m, 1), std::vector<int>{});
  maskDelete(m);

  m = maskCreate(4, 3, 0);
  maskPutLine(m, 0, columnValues, -1);  // the first value is the bottom row of column line
  EXPECT_TRUE(isSet(*m, 2, 0));
  EXPECT_EQ(setColumns(*m, 0), std::vector<int>{});
  // Bits are only ever set; a line outside the mask writes nothing.
  const unsigned char zeros[4] = {0, 0, 0, 0};
  maskPutLine(m, 2, zeros, 0);
  EXPECT_TRUE(isSet(*m, 2, 0));
  maskPutLine(m, 9, rowValues, 0);
  maskPutLine(m, 9, columnValues, 1);
  maskDelete(m);
}

TEST(Mask, PutLineOfAWideRowInBothOrders) {
  for (int order : {0, 1}) {
    BitMask* m = maskCreate(21, 2, 0);
    m->bitOrder = order;
    unsigned char values[21];
    std::vector<int> expected;
    for (int i = 0; i < 21; ++i) {
      // Only multiples of 3 pass, which gives columns 0, 3, up to 18 with differing nonzero
      // values. The 21 columns fill two bytes and five bits of a third.
      values[i] = (i * 7) % 3 == 0 ? static_cast<unsigned char>(i + 1) : 0;
      if (values[i] != 0) expected.push_back(i);
    }
    maskPutLine(m, 1, values, 0);
    EXPECT_EQ(setColumns(*m, 1), expected) << order;
    EXPECT_EQ(setColumns(*m, 0), std::vector<int>{});
    for (int x = 21; x < 24; ++x) EXPECT_FALSE(isSet(*m, 1, x));
    maskDelete(m);
  }
}

TEST(Mask, GetLineReadsThroughAPort) {
  BitMask* m = maskCreate(12, 2, 0);
  maskTurnOnSeg(m, 1, 2, 4);
  maskTurnOnSeg(m, 1, 9, 10);
  // Each entry names the mask column that an output position reads, and a column may repeat. The
  // first and last entries point at column 2, which is set, so their zeros can only come from the
  // limits 1 and 5.
  const int port[6] = {2, 3, 9, 9, 4, 2};
  // Left uninitialised, so positions outside the limits must be written as zero rather than
  // skipped.
  unsigned char out[6];
  maskGetLine(m, 1, 1, 5, port, 6, out);
  EXPECT_EQ(out[0], 0);  // before first
  EXPECT_NE(out[1], 0);
  EXPECT_NE(out[2], 0);
  EXPECT_NE(out[3], 0);
  EXPECT_EQ(out[4], 0);                        // column 4 is clear
  EXPECT_EQ(out[5], 0);                        // past last
  EXPECT_EQ(out[1], bitMask[m->bitOrder][3]);  // the bit's value rather than 1
  maskDelete(m);
}

TEST(Mask, CopyLine) {
  BitMask* m = maskCreate(20, 3, 0);
  maskTurnOnSeg(m, 0, 5, 17);
  maskCopyLine(m, 0, 2);
  EXPECT_EQ(setColumns(*m, 2), setColumns(*m, 0));
  maskDelete(m);
}

TEST(Mask, BorrowedBitsSurviveClose) {
  // Three rows of two bytes each, owned by this test; the mask only borrows them.
  unsigned char pixels[2 * 3] = {0xff, 0x0f, 0, 0, 0xaa, 0x55};
  RAMImage image{};
  image.cache = pixels;
  image.lineBytes = 2;
  image.imageHead.columns = 12;
  image.imageHead.rows = 3;
  // The image's swap flag becomes the bit order of the mask.
  image.imageHead.swap = 1;
  BitMask m;
  maskRimgInit(&m, &image);
  EXPECT_EQ(m.borrowed, 1);
  EXPECT_EQ(m.bitOrder, 1);
  EXPECT_EQ(m.width, 12);
  maskTurnOnSeg(&m, 1, 0, 1);
  // The write goes straight into the image: byte 2 starts row 1, and column 0 is the high bit in
  // order 1.
  EXPECT_EQ(pixels[2], 0x80);
  // Closing must only drop the pointer, since the pixels are a local array that cannot be freed.
  maskClose(&m);
  EXPECT_EQ(m.data, nullptr);
  EXPECT_EQ(m.borrowed, 0);
  EXPECT_EQ(pixels[0], 0xff);
  EXPECT_EQ(pixels[5], 0x55);
}

}  // namespace
