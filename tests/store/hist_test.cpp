// Histograms and statistics against sums computed here independently, the kept records, palette
// statistics and masks.
#include <cmath>
#include <cstddef>
#include <cstring>
#include <random>
#include <vector>

#include "store/accumulate.h"
#include "support.h"
#include "vorn/region.h"

namespace vorn::test {
namespace {

// Fixture for statistics of images held in memory, which need no folder. Tests may leave their
// images open, since TearDown closes them.
class Stats : public ::testing::Test {
 protected:
  void TearDown() override { closeAll(); }
  // Opens a memory image under a name of its own. A repeated tag would re-make the earlier image
  // in place instead of giving a second one, which the mask test needs.
  RAMImage* memory(int pixel, int rows, int columns, int bands, int swap = 0) {
    ImageHead head = describe("hist" + std::to_string(++made), IMG_MBIL, pixel, rows, columns, bands, swap);
    int err = -1;
    return openRAMImage(head.path, nullptr, &head, nullptr, &err);
  }
  int made = 0;
};

TEST_F(Stats, RecordsTrackMinimumMaximumAndBins) {
  Hist* bytes = createHist(1, 256);
  const unsigned char line[3] = {5, 3, 1};
  calcHist(bytes, PIXEL_BYTE, 3, 1, line);
  EXPECT_EQ(bytes->min, 1);
  EXPECT_EQ(bytes->max, 5);
  EXPECT_EQ(bytes->bins[3], 1);
  deleteHist(bytes, 1);

  // Without bins only the running values are kept. Both samples are negative, so a maximum that
  // started at 0 would stay there instead of becoming -2.
  Hist* shorts = createHist(1, 0);
  const int16_t negative[2] = {-7, -2};
  calcHist(shorts, PIXEL_SHORT, 2, 1, reinterpret_cast<const unsigned char*>(negative));
  EXPECT_EQ(shorts->max, -2);
  EXPECT_EQ(shorts->min, -7);
  deleteHist(shorts, 1);

  Hist* bits = createHist(1, 2);
  // Read from the low bit up, the ones are pixels 0 and 9, both among the 10 counted. Read from
  // the high bit down they would be pixels 7 and 14, and only one would count.
  const unsigned char packed[2] = {0x01, 0x02};
  calcHist(bits, PIXEL_1BIT, 10, 1, packed);
  EXPECT_EQ(bits->count, 10);
  EXPECT_EQ(bits->bins[1], 2);
  deleteHist(bits, 1);
}

TEST_F(Stats, CompletionGivesMeanAndDeviation) {
  Hist* hist = createHist(1, 256);
  const unsigned char even[3] = {2, 4, 6};
  calcHist(hist, PIXEL_BYTE, 3, 1, even);
  EXPECT_DOUBLE_EQ(getHistMean(hist), 4);
  // The squared distances from the mean are 4, 0 and 4, and their sum is divided by the count of
  // 3, not by 2.
  EXPECT_DOUBLE_EQ(getHistStd(hist), std::sqrt(8.0 / 3));
  // Clears the record for its next use; without this the new samples would add to the old sums.
  initHist(hist);
  const unsigned char same[2] = {5, 5};
  calcHist(hist, PIXEL_BYTE, 2, 1, same);
  // Equal samples have to give exactly 0, with no rounding left over from the difference of large
  // sums.
  EXPECT_EQ(getHistStd(hist), 0);
  initHist(hist);
  EXPECT_EQ(getHistMean(hist), 0);  // no samples: mean and deviation 0
  deleteHist(hist, 1);
}

// Every pixel type, with steps, against plain sums in long double.
TEST_F(Stats, ImageStatisticsAgreeWithIndependentSums) {
  std::mt19937 random(7);
  for (int pixel = PIXEL_1BIT; pixel <= PIXEL_SBYTE; ++pixel) {
    const int rows = 37, columns = 53, bands = 2;
    // Odd pixel types are stored swapped and even ones not, so both orders are covered without
    // doubling the loop.
    RAMImage* image = memory(pixel, rows, columns, bands, pixel % 2);
    std::uniform_int_distribution<int> draw(-40000, 40000);
    std::vector<float> line(columns);
    for (const int step : {1, 3}) {
      long double sum[bands] = {}, squares[bands] = {};
      // The start values lie outside the range of any sample, so the first one replaces them.
      double low[bands] = {1e300, 1e300}, high[bands] = {-1e300, -1e300};
      double count = 0;
      for (int l = 0; l < rows; ++l) {
        for (int b = 0; b < bands; ++b) {
          // FLOAT gets fractions, the other types whole numbers. Many draws exceed what the narrow
          // types can hold, so the expected sums are built from the values read back, not from the
          // draws.
          for (float& v : line) v = static_cast<float>(draw(random)) / (pixel == PIXEL_FLOAT ? 7.0f : 1.0f);
          putFloatBILData(image, l, 0, columns, b, line.data());
          getFloatBILData(image, l, 0, columns, b, line.data());  // as stored
          // The line has already been written: a step leaves lines out of the count, not out of
          // the image.
          if (l % step != 0) continue;
          for (int j = 0; j < columns; j += step) {
            sum[b] += line[j];
            squares[b] += static_cast<long double>(line[j]) * line[j];
            low[b] = std::min<double>(low[b], line[j]);
            high[b] = std::max<double>(high[b], line[j]);
            // Both bands have equally many samples, so counting one is enough. Step 3 takes 13 of
            // 37 lines and 18 of 53 columns, 234 in all.
            if (b == 0) ++count;
          }
        }
      }
      // The second pass has new pixels and another step, so this call must not hand back the
      // records of the first.
      Hist* hists = ramImageHist(image, 2, step, step);
      ASSERT_NE(hists, nullptr);
      for (int b = 0; b < bands; ++b) {
        SCOPED_TRACE(std::string(strPixelID(pixel)) + " step " + std::to_string(step));
        EXPECT_EQ(hists[b].count, count);
        // The absolute part of the tolerance matters when positive and negative samples nearly
        // cancel and the relative part shrinks towards 0.
        EXPECT_NEAR(hists[b].sum, static_cast<double>(sum[b]),
                    1e-9 * std::fabs(static_cast<double>(sum[b])) + 1e-9);
        EXPECT_NEAR(hists[b].sumSquares, static_cast<double>(squares[b]),
                    1e-9 * static_cast<double>(squares[b]));
        EXPECT_EQ(hists[b].min, low[b]);
        EXPECT_EQ(hists[b].max, high[b]);
        EXPECT_EQ(hists[b].valid, 1);
      }
    }
  }
}

// Both ways of counting bytes against a plain count, over lines of every length around the
// word sizes, runs of one value and every step.
TEST_F(Stats, ByteCountersAgreeWithPlainCounts) {
  std::mt19937 random(11);
  std::vector<uint8_t> line(4099);
  // About one value in seven is drawn from 200 to 255, the rest from the whole byte range.
  for (uint8_t& v : line) v = static_cast<uint8_t>(random() % 7 == 0 ? 200 + random() % 56 : random());
  std::fill(line.begin() + 1000, line.begin() + 1500, 42);
  for (const bool pairs : {false, true}) {
    for (const int step : {1, 2, 3}) {
      SCOPED_TRACE(std::string(pairs ? "pairs" : "lanes") + " step " + std::to_string(step));
      // One counter takes all the lines of a step, so the totals it carries from line to line are
      // tested too.
      ByteCounter counter(pairs);
      std::vector<long long> expected(256, 0);
      int64_t count = 0;
      // Takes each length from 0 to 40, then 1053, 2066, 3079 and 4092.
      for (int n = 0; n <= 4099; n += n < 40 ? 1 : 1013) {
        const int offset = n % 5;  // lines need not start on a word
        // Keeps offset + length within the 4099 samples of the line.
        const int length = std::min(n, 4099 - offset);
        counter.add(line.data() + offset, length, step);
        for (int p = 0; p < length; p += step, ++count) ++expected[line[offset + p]];
      }
      Hist* hist = createHist(1, 256);
      // addTo hands the counts over and leaves the counter empty; otherwise the second call below
      // would double the record.
      counter.addTo(hist);
      EXPECT_EQ(hist->count, static_cast<double>(count));
      EXPECT_EQ(std::vector<long long>(hist->bins, hist->bins + 256), expected);
      EXPECT_EQ(hist->max, 255);
      counter.addTo(hist);  // nothing more was counted
      EXPECT_EQ(hist->count, static_cast<double>(count));
      deleteHist(hist, 1);
    }
  }
}

// The vector kernel of FLOAT lines against its plain twin, bit for bit: sums large enough to
// round differently in any other order, NaN, infinities, signed zeros and every length around
// the vector width, added on top of earlier lines.
TEST_F(Stats, FloatLineKernelsAgreeBitForBit) {
  std::mt19937 random(5);
  std::vector<float> line(1031);
  // Whole numbers up to 50000 in size, scaled by powers of two from -20 to 19, so large and small
  // terms meet in one sum and its rounding depends on the order of addition.
  for (float& v : line) v = std::ldexp(static_cast<float>(random() % 100000) - 50000.0f, random() % 40 - 20);
  line[3] = std::nanf("");
  line[17] = -0.0f;
  // With the entry before it, this puts -0 and +0 side by side. They compare equal, so only a
  // comparison of the bits can tell which one was kept.
  line[18] = 0.0f;
  line[600] = -INFINITY;
  line[601] = std::nanf("");
  // Only the length 1031 reaches the infinity at 600 and the NaN at 601.
  for (const int n : {0, 1, 3, 4, 5, 7, 8, 9, 600, 1031}) {
    SCOPED_TRACE("length " + std::to_string(n));
    Hist* hists = createHist(2, 0);
    // The second round starts one float later and is one shorter, so it adds an unaligned line to
    // the sums of the first. Length 5 gives samples 0 to 4, then 1 to 4.
    for (int round = 0; round < 2; ++round) {
      const auto* samples = reinterpret_cast<const uint8_t*>(line.data() + round);
      floatLine(&hists[0], n - round > 0 ? n - round : 0, samples);
      floatLinePlain(&hists[1], n - round > 0 ? n - round : 0, samples);
    }
    // Comparing bytes treats equal NaNs as equal and tells -0 from +0, which == would not. The
    // comparison stops before valid.
    EXPECT_EQ(std::memcmp(&hists[0], &hists[1], offsetof(Hist, valid)), 0);
    deleteHist(hists, 2);
  }
}

// A band large enough to be counted in pairs, with an odd width so that every line ends on a
// single sample.
TEST_F(Stats, LargeByteBandsCountEverySample) {
  const int rows = 1025, columns = 1023;
  RAMImage* image = memory(PIXEL_BYTE, rows, columns, 2);
  std::vector<long long> expected[2] = {std::vector<long long>(256, 0), std::vector<long long>(256, 0)};
  std::vector<uint8_t> line(columns);
  for (int l = 0; l < rows; ++l) {
    for (int b = 0; b < 2; ++b) {
      // The factor b + 3 gives the two bands different lines, so counts that land in the wrong
      // band are noticed.
      for (int j = 0; j < columns; ++j)
        line[j] = static_cast<uint8_t>((l * 7 + j * (b + 3) + (j * j >> 9)) & 0xFF);
      putByteBILData(image, l, 0, columns, b, line.data());
      for (const uint8_t v : line) ++expected[b][v];
    }
  }
  Hist* hists = ramImageHist(image, 2, 1, 1);
  ASSERT_NE(hists, nullptr);
  for (int b = 0; b < 2; ++b) {
    EXPECT_EQ(hists[b].count, static_cast<double>(rows) * columns);
    EXPECT_EQ(std::vector<long long>(hists[b].bins, hists[b].bins + 256), expected[b]);
  }
}

TEST_F(Stats, KeptRecordsAreReusedAndOnlyResetBandsRecomputed) {
  RAMImage* image = memory(PIXEL_BYTE, 4, 4, 2);
  const unsigned char nines[4] = {9, 9, 9, 9};
  putByteBILData(image, 0, 0, 4, 1, nines);
  // Mode 0 leaves the records with the image and returns them. The pointer is used to the end of
  // the test because later calls refill the same records.
  Hist* first = ramImageHist(image, 0, 1, 1);
  EXPECT_EQ(first[1].max, 9);
  putByteBILData(image, 1, 0, 4, 0, nines);  // no reset: the kept records stand
  putByteBILData(image, 1, 0, 4, 1, nines);
  EXPECT_EQ(ramImageHist(image, 0, 1, 1), first);
  // Band 0 now holds four nines, yet its kept record still describes the zeros from before.
  EXPECT_EQ(first[0].max, 0);
  // Resets band 1 alone, so the next call has to recompute it and leave band 0 as it was.
  initHist(&first[1]);
  ramImageHist(image, 0, 1, 1);
  EXPECT_EQ(first[0].max, 0);
  EXPECT_EQ(first[1].count, 16);
  EXPECT_EQ(first[1].bins[9], 8);
  // An invalidated record is recomputed from zero, not on top of its old sums.
  invalidateHist(&first[1]);
  ramImageHist(image, 0, 1, 1);
  EXPECT_EQ(first[1].count, 16);
  // 8 nines and 8 zeros. Added to the old sum it would be 144.
  EXPECT_EQ(first[1].sum, 72);
}

TEST_F(Stats, PackedBitsAreCountedInTheImageOrder) {
  // Three pixels fill only part of a byte. Counting from the wrong end would find padding in place
  // of the ones.
  for (const int swap : {0, 1}) {
    RAMImage* image = memory(PIXEL_1BIT, 1, 3, 1, swap);
    const float ones[3] = {1, 0, 1};
    putFloatBILData(image, 0, 0, 3, 0, ones);
    Hist* hist = ramImageHist(image, 2, 1, 1);
    EXPECT_EQ(hist->bins[1], 2);
    EXPECT_EQ(hist->bins[0], 1);  // padding bits are not pixels
    Hist* stepped = ramImageHist(image, 2, 2, 1);
    EXPECT_EQ(stepped->bins[1], 2);  // pixels 0 and 2
  }
}

TEST_F(Stats, PaletteStatisticsWeighTheComponentsByTheIndexHistogram) {
  ImageHead head = describe("palette", IMG_MBIL, PIXEL_BYTE, 2, 2, 1);
  // Five entries whose component 1 is 1, 11, 21, 31 and 41. All four pixels have index 3, hence
  // the mean of 31 and the deviation of 0.
  head.paletteSize = 5;
  for (int i = 0; i < 5; ++i) head.palette[i][1] = static_cast<unsigned char>(10 * i + 1);
  int err = -1;
  RAMImage* image = openRAMImage("palette", nullptr, &head, nullptr, &err);
  const unsigned char threes[2] = {3, 3};
  putByteBILData(image, 0, 0, 2, 0, threes);
  putByteBILData(image, 1, 0, 2, 0, threes);
  double std = -1, mean = -1, min = -1, max = -1;
  EXPECT_EQ(ramImageStats(image, 1, &std, &mean, &min, &max), 1);
  EXPECT_EQ(mean, 31);
  EXPECT_EQ(std, 0);
  EXPECT_EQ(min, 0);  // entries 5..255 are black and span the range too
  // 41 belongs to entry 4, which no pixel uses: the range comes from the palette, not from the
  // pixels present.
  EXPECT_EQ(max, 41);
  // Component -1 asks for the statistics of the indices themselves. Results that are not wanted
  // may be null.
  EXPECT_EQ(ramImageStats(image, -1, nullptr, &mean, nullptr, nullptr), 1);
  EXPECT_EQ(mean, 3);
}

TEST_F(Stats, MaskStatisticsCoverMaskedPixelsOnly) {
  RAMImage* image = memory(PIXEL_SHORT, 2, 3, 1);
  RAMImage* mask = memory(PIXEL_BYTE, 2, 3, 1);
  const float values[3] = {-4, 100, 6};
  putFloatBILData(image, 0, 0, 3, 0, values);
  putFloatBILData(image, 1, 0, 3, 0, values);
  const unsigned char select[3] = {1, 0, 1};
  putByteBILData(mask, 1, 0, 3, 0, select);
  // With 0 as the last argument the records are not kept by the image, so the caller has to delete
  // them.
  Hist* hists = ramImageHistWithMask(image, mask, 1, 1, 0);
  ASSERT_NE(hists, nullptr);
  EXPECT_EQ(hists->count, 2);
  EXPECT_EQ(hists->sum, 2);
  EXPECT_EQ(hists->min, -4);
  EXPECT_EQ(image->hists, nullptr);
  deleteHist(hists, 1);
  // With 1 the image keeps the records, and the test must not delete them.
  Hist* kept = ramImageHistWithMask(image, mask, 1, 1, 1);
  EXPECT_EQ(image->hists, kept);
}

TEST_F(Stats, RegionStatisticsCoverTheSegmentsClippedToTheImage) {
  RAMImage* image = memory(PIXEL_BYTE, 3, 4, 1);
  const unsigned char row[4] = {1, 2, 3, 4};
  for (int line = 0; line < 3; ++line) putByteBILData(image, line, 0, 4, 0, row);
  // Each pair of points is one segment on a row, with its end column left out. The third segment
  // lies below the image and the fourth starts right of it, which leaves 1 + 2 + 4 = 7.
  PolygPoint points[] = {{-2, 0}, {2, 0}, {3, 1}, {9, 1}, {0, 5}, {4, 5}, {4, 2}, {6, 2}};
  Polyg segments{8, 8, points, nullptr};
  Hist* hists = ramImageHistWithROI(image, &segments, 1);
  ASSERT_NE(hists, nullptr);
  EXPECT_EQ(hists->count, 3);  // columns 0 and 1 of row 0, column 3 of row 1
  EXPECT_EQ(hists->sum, 7);
  EXPECT_EQ(image->hists, hists);
  // One segment lies above the image, the other ends before column 0, so no pixel is left to
  // count.
  PolygPoint outside[] = {{0, -1}, {4, -1}, {-5, 1}, {0, 1}};
  Polyg none{4, 4, outside, nullptr};
  EXPECT_EQ(ramImageHistWithROI(image, &none, 1), nullptr);
  EXPECT_EQ(image->hists, hists);  // a failed call keeps the image's records
}

}  // namespace
}  // namespace vorn::test
