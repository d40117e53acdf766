#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "analysis/dist_rows.h"
#include "analysis/entries.h"
#include "support/app_fixture.h"

namespace vorn {
namespace {

using testing::band;
using testing::ConsoleCapture;
using testing::memoryImage;
using testing::run;

class Dist : public ::testing::Test {
 protected:
  void TearDown() override { testing::closeImages({"din", "dout"}); }
  ConsoleCapture console;
};

// The plain twin: the nearest selected pixel by brute force, rounded and capped.
std::vector<float> bruteForce(const std::vector<float>& classes, int rows, int columns, float target) {
  std::vector<float> out(classes.size(), 255);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      double best = 1e30;
      for (int i = 0; i < rows * columns; ++i) {
        if (classes[i] != target) continue;
        const double dr = i / columns - r, dc = i % columns - c;
        best = std::min(best, std::sqrt(dr * dr + dc * dc));
      }
      out[r * columns + c] = static_cast<float>(std::min(255, static_cast<int>(best + 0.5)));
    }
  }
  return out;
}

TEST_F(Dist, RowScansGiveTheRoundedEuclideanDistance) {
  std::mt19937 random(5);
  const int rows = 37, columns = 53;
  std::vector<float> classes(rows * columns, 1);
  for (int k = 0; k < 12; ++k) classes[random() % classes.size()] = 4;
  memoryImage("din", rows, columns, 1, PIXEL_BYTE, classes);
  memoryImage("dout", rows, columns, 1, PIXEL_BYTE);
  ASSERT_EQ(run(gdistAp, "rimage dist", {"-in", "din", "-out", "dout", "-c", "3,4-5"}), 1) << console.text();
  EXPECT_EQ(band(getRAMImageByTag("dout"), 0), bruteForce(classes, rows, columns, 4));
}

TEST_F(Dist, NeighboursAndAnImageWithoutTargets) {
  std::vector<float> classes(10 * 10, 0);
  classes[0] = 7;
  memoryImage("din", 10, 10, 1, PIXEL_BYTE, classes);
  memoryImage("dout", 10, 10, 1, PIXEL_BYTE);
  ASSERT_EQ(run(gdistAp, "rimage dist", {"-in", "din", "-out", "dout", "-c", "7"}), 1);
  const std::vector<float> d = band(getRAMImageByTag("dout"), 0);
  EXPECT_EQ(d[0], 0);
  EXPECT_EQ(d[1], 1);
  EXPECT_EQ(d[11], 1);
  EXPECT_EQ(d[4 * 10 + 3], 5);
  ASSERT_EQ(run(gdistAp, "rimage dist", {"-in", "din", "-out", "dout", "-c", "9"}), 1);
  EXPECT_EQ(band(getRAMImageByTag("dout"), 0), std::vector<float>(100, 255));
}

TEST_F(Dist, ErrorsAreReported) {
  memoryImage("din", 2, 2, 1, PIXEL_BYTE);
  memoryImage("dout", 2, 2, 1, PIXEL_BYTE);
  const struct {
    std::vector<const char*> words;
    const char* message;
  } cases[] = {{{"-in", "din", "-out", "dout", "-c", "9-7"}, "Illigal class definition.\n"},
               {{"-in", "din", "-out", "dout", "-c", "256"}, "Illigal class definition.\n"},
               {{"-in", "din", "-out", "dout", "-c", "x"}, "Error in parsing class definition.\n"},
               {{"-in", "din", "-out", "din", "-c", "1"}, "Illegal output file.\n"},
               {{"-in", "din", "-out", "dout", "-b", "2", "-c", "1"}, "band is out of range (1 to 1).\n"},
               {{"-in", "din", "-out", "dout"}, "Missing class number!"}};
  for (const auto& c : cases) {
    console.clear();
    EXPECT_EQ(run(gdistAp, "rimage dist", c.words), 0);
    EXPECT_EQ(console.text(), c.message);
  }
}

}  // namespace
}  // namespace vorn

namespace vorn {
namespace {

TEST(DistRows, TheEnvelopeEqualsTheWrittenScan) {
  std::mt19937 random(9);
  EnvelopeWork work;
  // Sparse and dense targets, short rows and one longer than the exact scan takes.
  for (int trial = 0; trial < 401; ++trial) {
    const int w = trial == 400 ? 70000 : 1 + static_cast<int>(random() % 300);
    const unsigned every = trial % 3 == 0 ? 4 : trial % 3 == 1 ? 1 : 50;
    std::vector<int32_t> v(w);
    std::vector<uint8_t> plain(w), fast(w);
    for (int i = 0; i < w; ++i) {
      v[i] =
          random() % every == 0 ? static_cast<int32_t>(random() % (trial % 2 == 0 ? 40 : 256)) : kFarDistance;
      plain[i] = fast[i] = static_cast<uint8_t>(trial % 2 == 0 ? 255 : random() % 256);
    }
    rowDistances(v, plain, 0);
    rowDistancesFast(v, fast, work);
    ASSERT_EQ(plain, fast) << trial;
  }
}

// Long rows of clumped targets: rows near their targets everywhere, rows with a few columns that
// must scan on beyond the near reach, and rows left to the envelope, each against the written
// scan, with one work record kept across rows as the image pass keeps it.
TEST(DistRows, NearScansEqualTheWrittenScan) {
  std::mt19937 random(21);
  EnvelopeWork kept;
  for (int trial = 0; trial < 120; ++trial) {
    const int w = 1000 + static_cast<int>(random() % 3000);
    const int gap = trial % 3 == 0 ? 20 : trial % 3 == 1 ? 60 : 400;  // columns between clumps
    std::vector<int32_t> v(w, kFarDistance);
    for (int c = static_cast<int>(random() % gap); c < w; c += 1 + static_cast<int>(random() % (2 * gap))) {
      for (int k = 0; k < 6 && c + k < w; ++k) v[c + k] = static_cast<int32_t>(random() % 30);
    }
    std::vector<uint8_t> plain(w, 255), fast(w, 255), fresh(w, 255);
    rowDistances(v, plain, 0);
    rowDistancesFast(v, fast, kept);
    EnvelopeWork work;
    rowDistancesFast(v, fresh, work);
    ASSERT_EQ(plain, fast) << trial;
    ASSERT_EQ(plain, fresh) << trial;
  }
}

TEST(DistRows, NearSquareKernelsAgree) {
  std::mt19937 random(4);
  // Any squares, and small ones among far columns, so that some blocks stop early.
  for (const int w : {0, 1, 15, 16, 17, 33, 500, 501}) {
    std::vector<uint16_t> squares(w + 2 * kNearReach);
    const unsigned largest = w % 2 == 0 ? 65536 : 200;
    for (uint16_t& s : squares) s = random() % 4 == 0 ? 65535 : static_cast<uint16_t>(random() % largest);
    std::vector<uint16_t> vector(w + 1, 7), plain(w + 1, 7);
    nearSquares(squares.data(), w, vector.data());
    nearSquaresPlain(squares.data(), w, plain.data());
    EXPECT_EQ(vector, plain) << w;
  }
}

// Downward distances with zeros (targets), the cap and everything between, on upward distances
// about to saturate, for lengths around the vector width.
TEST(DistRows, RiseKernelsAgree) {
  std::mt19937 random(6);
  for (const int n : {0, 1, 7, 8, 9, 100}) {
    std::vector<uint8_t> above(n);
    std::vector<int32_t> v(n);
    for (int c = 0; c < n; ++c) {
      above[c] = static_cast<uint8_t>(random() % 3 == 0 ? 0 : random() % 256);
      v[c] = static_cast<int32_t>(random() % 4 == 0 ? kFarDistance - random() % 2 : random() % 256);
    }
    std::vector<int32_t> vector = v, plain = v, nearVector(n), nearPlain(n);
    riseColumns(above.data(), vector.data(), nearVector.data(), n);
    riseColumnsPlain(above.data(), plain.data(), nearPlain.data(), n);
    EXPECT_EQ(vector, plain) << n;
    EXPECT_EQ(nearVector, nearPlain) << n;
  }
}

// Every square below 2^16, beside distances already lower and higher.
TEST(DistRows, RoundingKernelsAgreeOnEverySquare) {
  std::vector<uint16_t> squares(65536 + 7);
  for (size_t f = 0; f < squares.size(); ++f)
    squares[f] = static_cast<uint16_t>(f < 65536 ? f : 65535 - f % 3);
  std::vector<uint8_t> vector(squares.size()), plain(squares.size());
  for (size_t q = 0; q < vector.size(); ++q) vector[q] = plain[q] = static_cast<uint8_t>(q * 37 % 256);
  roundDistances(squares.data(), static_cast<int>(squares.size()), vector.data());
  roundDistancesPlain(squares.data(), static_cast<int>(squares.size()), plain.data());
  EXPECT_EQ(vector, plain);
  std::vector<uint8_t> fresh(squares.size(), 255);
  roundDistancesPlain(squares.data(), 65536, fresh.data());
  for (int f = 0; f < 65536; f += 997)  // the rule itself: half-way squares round up, 255 at most
    EXPECT_EQ(fresh[f], std::min(static_cast<int>(std::sqrt(static_cast<double>(f)) + 0.5), 255)) << f;
}

}  // namespace
}  // namespace vorn
