#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core/file.h"
#include "numeric/fft.h"
#include "support/app_fixture.h"
#include "support/files.h"
#include "transform/fftfile.h"
#include "transform/filters.h"

extern "C" int gFFTransAp(const char* prog, int argc, const char** argv);

namespace vorn {
namespace {

using testing::ConsoleCapture;
using testing::memoryImage;

int gfft(std::vector<const char*> words) {
  return testing::run(gFFTransAp, "rimage gfftrans", words);
}

// The formula image of tests/data/fft/freeze_spectrum.py.
float formula(int r, int c, int b) {
  return static_cast<float>((r * 7 + c * 13 + (r * c) % 11 + 40 * b) % 256);
}

RAMImage* formulaImage(const char* tag, int rows, int columns, int bands) {
  std::vector<float> values(static_cast<size_t>(rows) * columns * bands);
  for (int b = 0; b < bands; ++b)
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c)
        values[(static_cast<size_t>(b) * rows + r) * columns + c] = formula(r, c, b);
  return memoryImage(tag, rows, columns, bands, PIXEL_BYTE, values);
}

struct FftFileData {
  FFTHead head;
  std::vector<float> data;
  std::complex<float> at(int r, int c) const {
    const size_t k = (static_cast<size_t>(r) * head.columns + c) * 2;
    return {data[k], data[k + 1]};
  }
};

FftFileData readFile(const std::string& path) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY));
  EXPECT_TRUE(fd);
  FftFileData f;
  f.head = readFftHead(fd.get(), "bad");
  f.data.resize(static_cast<size_t>(f.head.rows) * f.head.columns * 2);
  readFftBlock(fd.get(), f.head, f.data.data(), 0, f.head.rows);
  return f;
}

class Gfftrans : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vorn-fft-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override {
    for (RAMImage* image = getRAMImage(); image != nullptr;) {
      RAMImage* next = image->next;
      closeRAMImage(image, nullptr);
      image = next;
    }
    std::system(("rm -rf " + dir).c_str());
  }
  std::string file(const char* name) const { return dir + "/" + name; }
  std::string dir;
  ConsoleCapture console;
};

// NumPy's values (tests/data/fft/freeze_spectrum.py) for band 2 of a 701 × 1099 image: the
// spectrum is 1024 × 2048, four 4 MiB blocks of rows and four strips of columns.
TEST_F(Gfftrans, ForwardSpectrumOfALargeOddImageAgreesWithNumPy) {
  formulaImage("fin", 701, 1099, 3);
  const std::string out = file("s.fft");
  ASSERT_EQ(gfft({"-in", "fin", "-out", out.c_str(), "-b", "2"}), 1) << console.text();
  const FftFileData f = readFile(out);
  EXPECT_EQ(f.head.type, kFFTSFRI);
  EXPECT_EQ(f.head.rows, 1024);
  EXPECT_EQ(f.head.columns, 2048);
  EXPECT_EQ(f.head.sourceRows, 701);
  EXPECT_EQ(f.head.band, 2);
  const struct {
    int r, c;
    double re, im;
  } expected[] = {
      {512, 1024, 267393944, 0},
      {0, 0, 70150, 0},
      {511, 1023, 3635.95011, 1784.2802},
      {513, 1030, 3271.11468, 319.230981},
      {100, 2000, -5760.80659, -7038.64249},
      {1023, 2047, 11310.1, -7328.92884},
      {700, 5, 12088.661, -5580.51215},
      {333, 1500, -5361.90655, -9206.02407},
  };
  for (const auto& e : expected) {
    const auto v = f.at(e.r, e.c);
    EXPECT_NEAR(v.real(), e.re, 40) << e.r << "," << e.c;
    EXPECT_NEAR(v.imag(), e.im, 40) << e.r << "," << e.c;
  }
  EXPECT_EQ(f.head.count, 1024.0 * 2048);
  EXPECT_NEAR(f.head.mean1, 126, 1e-3);
  EXPECT_NEAR(f.head.spread1, 202049.267552, 1);
  EXPECT_NEAR(f.head.spread2, 68721.0103644, 1);
  EXPECT_EQ(f.head.max1, f.at(512, 1024).real());
}

// A raw band goes in as (value, 0) samples, padded by repeating the last row and mirroring the
// last column; the stored spectrum is the row transform and then the column transform of that
// block, bit for bit, real rows included: rows shorter than the copies' runs of samples (one
// column), short rows, rows long enough for the transposing copies, and rows of a power of two
// columns, which are read without padding.
TEST_F(Gfftrans, ForwardSpectrumIsTheRowAndColumnTransformBitForBit) {
  for (auto [sourceRows, sourceColumns] : {std::pair{21, 27}, {21, 1}, {70, 100}, {40, 64}}) {
    int rows = 1, columns = 1;
    while (rows < sourceRows) rows *= 2;
    while (columns < sourceColumns) columns *= 2;
    const std::string name = "fin" + std::to_string(sourceColumns);
    formulaImage(name.c_str(), sourceRows, sourceColumns, 1);
    const std::string spectrum = file(("s" + std::to_string(sourceColumns) + ".fft").c_str());
    ASSERT_EQ(gfft({"-in", name.c_str(), "-out", spectrum.c_str()}), 1) << console.text();
    std::vector<float> expected(2 * static_cast<size_t>(rows) * columns);
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < columns; ++c) {
        const int rr = r < sourceRows ? r : 2 * sourceRows - 1 - r;
        const int cc = c < sourceColumns ? c : 2 * sourceColumns - 2 - c;
        expected[2 * (static_cast<size_t>(r) * columns + c)] = formula(rr, cc, 0);
      }
    }
    fftRows(expected, rows, columns, 1, makeFftTables(columns, 1));
    fftColumns(expected, rows, columns, 1, makeFftTables(rows, 1));
    const FftFileData f = readFile(spectrum);
    ASSERT_EQ(f.data.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k)
      ASSERT_EQ(f.data[k], expected[k]) << sourceColumns << " " << k;
  }
}

TEST_F(Gfftrans, InverseRestoresTheBandWithItsMirroredPadding) {
  formulaImage("fin", 300, 201, 1);
  const std::string spectrum = file("s.fft"), back = file("b.fft");
  ASSERT_EQ(gfft({"-in", "fin", "-out", spectrum.c_str()}), 1) << console.text();
  ASSERT_EQ(gfft({"-in", spectrum.c_str(), "-out", back.c_str(), "-op", "xyri"}), 1) << console.text();
  const FftFileData f = readFile(back);
  EXPECT_EQ(f.head.type, kFFTFSRI);
  ASSERT_EQ(f.head.rows, 512);
  ASSERT_EQ(f.head.columns, 256);
  float worst = 0;
  for (int r = 0; r < 512; ++r) {
    for (int c = 0; c < 256; ++c) {
      const int rr = r < 300 ? r : 599 - r, cc = c < 201 ? c : 400 - c;
      worst = std::max(worst, std::abs(f.at(r, c) - std::complex<float>(formula(rr, cc, 0), 0)));
    }
  }
  EXPECT_LT(worst, 2e-3f);
  // The run holds nothing afterwards; the store reads the file as an FFT image whose
  // statistics come from the header.
  EXPECT_EQ(getRAMImageByTag(back.c_str()), nullptr);
  int err = 0;
  RAMImage* image = openRAMImage("back", back.c_str(), nullptr, nullptr, &err);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->imageHead.imageType, IMG_FFT);
  double mean = 0;
  ASSERT_EQ(ramImageStats(image, 0, nullptr, &mean, nullptr, nullptr), 1);
  EXPECT_NEAR(mean, f.head.mean1, 1e-9);
}

TEST_F(Gfftrans, RowPassesSwitchTheTypeBackAndForth) {
  formulaImage("fin", 64, 32, 1);
  const std::string a = file("a.fft"), b = file("b.fft"), c = file("c.fft");
  ASSERT_EQ(gfft({"-in", "fin", "-out", a.c_str()}), 1);
  ASSERT_EQ(gfft({"-in", a.c_str(), "-out", b.c_str(), "-op", "XRI"}), 1) << console.text();
  EXPECT_EQ(readFile(b).head.type, kFFTSFRIY);
  ASSERT_EQ(gfft({"-in", b.c_str(), "-out", c.c_str(), "-op", "XRI"}), 1) << console.text();
  const FftFileData fa = readFile(a), fc = readFile(c);
  EXPECT_EQ(fc.head.type, kFFTSFRI);
  for (size_t k = 0; k < fa.data.size(); ++k) ASSERT_NEAR(fa.data[k], fc.data[k], 0.05) << k;
}

double bellAt(int r, int c, int rows, int cols, double radius) {
  const double dx = c - cols / 2, dy = r - rows / 2;
  return std::exp(-(dx * dx + dy * dy) / (radius * radius));
}

TEST_F(Gfftrans, FilterPassesAndPowerPhase) {
  formulaImage("fin", 64, 64, 1);
  const std::string s = file("s.fft"), f = file("f.fft"), pp = file("p.fft"), fp = file("fp.fft");
  ASSERT_EQ(gfft({"-in", "fin", "-out", s.c_str()}), 1);
  ASSERT_EQ(gfft({"-in", s.c_str(), "-out", f.c_str(), "-op", "FLTR", "-fp", "bell,10,1"}), 1)
      << console.text();
  const FftFileData fs = readFile(s), ff = readFile(f);
  EXPECT_EQ(ff.head.type, kFFTSFRI);
  for (int r = 0; r < 64; r += 7)
    for (int c = 0; c < 64; c += 5)
      ASSERT_NEAR(std::abs(ff.at(r, c) - fs.at(r, c) * static_cast<float>(bellAt(r, c, 64, 64, 10))), 0,
                  1e-3 * std::abs(fs.at(r, c)) + 1e-3);
  // Power/phase: power = |z|, and filtering it scales the power by |H| and turns the phase by π
  // where H < 0 (a high pass of strength 2 is negative near the centre).
  ASSERT_EQ(gfft({"-in", s.c_str(), "-out", pp.c_str(), "-op", "PP"}), 1);
  ASSERT_EQ(gfft({"-in", pp.c_str(), "-out", fp.c_str(), "-op", "FLTR", "-fp", "high,8,1,2"}), 1);
  const FftFileData fpp = readFile(pp), ffp = readFile(fp);
  EXPECT_EQ(fpp.head.type, kFFTSFPP);
  for (int r = 20; r < 44; r += 3) {
    for (int c = 20; c < 44; c += 3) {
      const auto z = fs.at(r, c);
      EXPECT_NEAR(fpp.at(r, c).real(), std::abs(z), 1e-3 * std::abs(z));
      const double dx = c - 32, dy = r - 32, h = 1 - 2 * std::exp(-(dx * dx + dy * dy) / 64);
      const std::complex<float> filtered = std::polar(ffp.at(r, c).real(), ffp.at(r, c).imag());
      EXPECT_NEAR(std::abs(filtered - z * static_cast<float>(h)), 0, 1e-3 * std::abs(z) + 1e-2)
          << r << "," << c;
    }
  }
}

TEST_F(Gfftrans, FilteringInOneRunMatchesTheThreeSteps) {
  formulaImage("fin", 40, 50, 1);
  const std::string s = file("s.fft"), f = file("f.fft"), b = file("b.fft"), xy = file("xy.fft");
  ASSERT_EQ(gfft({"-in", "fin", "-out", s.c_str()}), 1);
  ASSERT_EQ(gfft({"-in", s.c_str(), "-out", f.c_str(), "-op", "FLTR", "-fp", "bell,6,9,2", "-fa", "30"}), 1);
  ASSERT_EQ(gfft({"-in", f.c_str(), "-out", b.c_str()}), 1) << console.text();
  ASSERT_EQ(gfft({"-in", "fin", "-out", xy.c_str(), "-op", "XY", "-fp", "bell,6,9,2", "-fa", "30"}), 1);
  const FftFileData fb = readFile(b), fxy = readFile(xy);
  EXPECT_EQ(fxy.head.type, kFFTFSRI);
  for (size_t k = 0; k < fb.data.size(); ++k) ASSERT_NEAR(fb.data[k], fxy.data[k], 1e-3) << k;
  // A low pass smooths: the filtered band stays near the original mean, closer than the band.
  EXPECT_LT(fxy.head.spread1, 0.9 * 71);
}

TEST_F(Gfftrans, RefusalsPrintTheirMessageAndLeaveNoFile) {
  formulaImage("fin", 30, 20, 3);
  const std::string s = file("s.fft"), none = file("none.fft");
  ASSERT_EQ(gfft({"-in", "fin", "-out", s.c_str()}), 1);
  const struct {
    std::vector<const char*> words;
    const char* message;
  } cases[] = {
      {{"-in", "fin", "-out", none.c_str(), "-b", "0"}, "Wrong band number: 0 (max bands: 3).\n"},
      {{"-in", "fin", "-out", none.c_str(), "-op", "ZZ"}, "Undefined operation: -op ZZ\n"},
      {{"-in", "fin", "-out", none.c_str(), "-op", "FLTR"}, "Invalid op for a raw image.\n"},
      {{"-in", "fin", "-out", none.c_str(), "-op", "XY"}, "Missing filter specification!\n"},
      {{"-in", "fin", "-out", none.c_str(), "-fp", "bell,3"}, "Invalid filter specification.\n"},
      {{"-in", "fin", "-out", none.c_str(), "-fp", "bell,0,1"}, "Invalid filter specification.\n"},
      {{"-in", "fin", "-out", none.c_str(), "-fp", "Bell,3,1"}, "Invalid filter specification.\n"},
      {{"-in", "fin", "-out", none.c_str(), "-op", "RI", "-fp", "bell,3,1"},
       "Filter is not allowed for the specified op.\n"},
      {{"-in", s.c_str(), "-out", none.c_str(), "-op", "RI"},
       "Input FFT is already in {real,image} format.\n"},
      {{"-in", s.c_str(), "-out", none.c_str(), "-op", "XY", "-fp", "bell,3,1"},
       "Invalid op for a SFRI or SFPP image.\n"},
      {{"-in", "fin", "-out", "fin"}, "Wrong type of output file.\n"},
      {{"-in", "nothing", "-out", none.c_str()}, "Error in open nothing\n"},
      {{"-out", none.c_str()}, "Input image missing!\n"},
  };
  for (const auto& c : cases) {
    console.clear();
    EXPECT_EQ(gfft(c.words), 0) << c.message;
    EXPECT_EQ(console.text().substr(0, std::strlen(c.message)), c.message);
    struct stat info {};
    EXPECT_NE(::stat(none.c_str(), &info), 0) << c.message;
  }
  // An existing FFT output of another size.
  memoryImage("small", 3, 3, 1, PIXEL_BYTE);
  const std::string t = file("t.fft");
  ASSERT_EQ(gfft({"-in", "small", "-out", t.c_str()}), 1);
  console.clear();
  EXPECT_EQ(gfft({"-in", "fin", "-out", t.c_str()}), 0);
  EXPECT_EQ(console.text(), "Wrong type of output file.\n");
}

TEST_F(Gfftrans, AFailedWriteFailsTheRunAndRemovesTheFile) {
  formulaImage("fin", 300, 300, 1);  // a 4 MiB spectrum, past a 1 MiB file size limit
  const std::string out = file("big.fft");
  int answer;
  {
    testing::FileSizeLimit limit(1 << 20);
    answer = gfft({"-in", "fin", "-out", out.c_str()});
  }
  EXPECT_EQ(answer, 0);
  // The new file takes its full size at once, so the limit stops the run before any row is written.
  EXPECT_NE(console.text().find("File too large"), std::string::npos) << console.text();
  struct stat info {};
  EXPECT_NE(::stat(out.c_str(), &info), 0);
  EXPECT_EQ(getRAMImageByTag(out.c_str()), nullptr);
  EXPECT_EQ(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator());
}

// The output is a new file put in place when the run is done: a run that fails keeps the
// earlier spectrum byte for byte, and an image open on the earlier file reads the new one.
TEST_F(Gfftrans, AFailedRunKeepsTheEarlierSpectrum) {
  formulaImage("fin", 300, 300, 2);
  const std::string out = file("keep.fft");
  ASSERT_EQ(gfft({"-in", "fin", "-out", out.c_str()}), 1) << console.text();
  const std::vector<uint8_t> earlier = testing::fileBytes(out);
  ASSERT_GT(earlier.size(), 1u << 20);
  int answer;
  {
    testing::FileSizeLimit limit(1 << 20);
    answer = gfft({"-in", "fin", "-b", "2", "-out", out.c_str()});
  }
  EXPECT_EQ(answer, 0);
  // The new file takes its full size at once, so the limit stops the run when it starts.
  EXPECT_NE(console.text().find("File too large"), std::string::npos) << console.text();
  EXPECT_EQ(testing::fileBytes(out), earlier);
  int err = 0;
  RAMImage* shown = openRAMImage(nullptr, out.c_str(), nullptr, nullptr, &err);
  ASSERT_NE(shown, nullptr);
  ASSERT_EQ(gfft({"-in", "fin", "-b", "2", "-out", out.c_str()}), 1) << console.text();
  EXPECT_NE(testing::fileBytes(out), earlier);
  struct stat byName {};
  struct stat byImage {};
  ASSERT_EQ(::stat(out.c_str(), &byName), 0);
  ASSERT_EQ(::fstat(shown->fd, &byImage), 0);
  EXPECT_EQ(byImage.st_ino, byName.st_ino);
  closeRAMImage(shown, nullptr);
  // Only the spectrum is left in the folder: no temporary file of either run.
  int files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir)) ++files;
  EXPECT_EQ(files, 1);
}

TEST(FftStatistics, FoldAndFinish) {
  FFTHead head;
  resetFftStats(head);
  const float a[] = {3, 0}, b[] = {5, 0};
  foldFftStats(head, 1, a);
  foldFftStats(head, 1, b);
  EXPECT_EQ(head.max1, 5);
  EXPECT_EQ(head.min1, 3);
  EXPECT_EQ(head.mean1, 4);
  EXPECT_EQ(head.spread1, 17);
  finishFftStats(head);
  EXPECT_EQ(head.spread1, 1);
  FFTHead one;
  resetFftStats(one);
  foldFftStats(one, 1, a);
  finishFftStats(one);
  EXPECT_EQ(one.spread1, 0);
}

// A block folds each row into the statistics as a batch of its own, a strip all its rows as one
// batch; the two give different bits here.
TEST(FftStatistics, ABlockFoldsRowByRowAndAStripAsOneBatch) {
  const int rows = 3, columns = 8;
  std::mt19937 random(11);
  std::uniform_real_distribution<float> mantissa(-1, 1);
  std::uniform_int_distribution<int> exponent(-20, 20);
  std::vector<float> data(2 * rows * columns);
  for (float& x : data) x = std::ldexp(mantissa(random), exponent(random));
  char path[] = "/tmp/vorn-fftstats-XXXXXX";
  const int fd = ::mkstemp(path);
  ASSERT_GE(fd, 0);
  ::unlink(path);
  FFTHead head{}, strip{}, byRows{}, whole{};
  head.rows = rows;
  head.columns = columns;
  resetFftStats(head);
  strip = byRows = whole = head;
  writeFftBlock(fd, head, data.data(), 0, rows, true);
  writeFftSegment(fd, strip, data.data(), 0, columns, true);
  ::close(fd);
  for (int r = 0; r < rows; ++r) foldFftStatsPlain(byRows, columns, data.data() + 2 * r * columns);
  foldFftStatsPlain(whole, static_cast<long long>(rows) * columns, data.data());
  const auto same = [](const FFTHead& a, const FFTHead& b) {
    for (auto field :
         {&FFTHead::count, &FFTHead::mean1, &FFTHead::mean2, &FFTHead::spread1, &FFTHead::spread2}) {
      if (std::memcmp(&(a.*field), &(b.*field), sizeof(double)) != 0) return false;
    }
    return true;
  };
  EXPECT_TRUE(same(head, byRows));
  EXPECT_TRUE(same(strip, whole));
  EXPECT_FALSE(same(byRows, whole));
}

// Batches of spectrum-like values of every magnitude, with signed zeros, infinities and NaNs:
// the vector fold keeps each partial sum in sample order and each extreme's test, so every
// header field has the plain loop's bits.
TEST(FftStatistics, VectorFoldMatchesThePlainLoop) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> mantissa(-1, 1);
  std::uniform_int_distribution<int> exponent(-30, 30);
  std::vector<float> samples(2 * 1001);
  for (float& x : samples) x = std::ldexp(mantissa(random), exponent(random));
  // Zeros of both signs as extremes of the first batch, infinities in the second component, and
  // a NaN only in the last batch's first component.
  samples[0] = -0.0f;
  samples[1] = 0.0f;
  samples[2 * 7 + 1] = INFINITY;
  samples[2 * 8 + 1] = -INFINITY;
  samples[2 * 900] = NAN;
  FFTHead vector, plain;
  resetFftStats(vector);
  resetFftStats(plain);
  for (auto [first, n] : {std::pair{0, 1}, {1, 500}, {501, 3}, {504, 497}}) {
    foldFftStats(vector, n, samples.data() + 2 * first);
    foldFftStatsPlain(plain, n, samples.data() + 2 * first);
    for (auto field : {&FFTHead::count, &FFTHead::max1, &FFTHead::min1, &FFTHead::max2, &FFTHead::min2,
                       &FFTHead::mean1, &FFTHead::mean2, &FFTHead::spread1, &FFTHead::spread2}) {
      const double a = vector.*field, b = plain.*field;
      ASSERT_EQ(std::memcmp(&a, &b, sizeof a), 0) << first << " " << a << " " << b;
    }
  }
}

// The rule itself, on batches where it shows: sums whose partial sums round apart from one running
// sum, and extremes that are zeros of both signs met in different partials, where the first zero
// met gives the sign.
TEST(FftStatistics, PartialSumsAndTheFirstZeroOfAnExtreme) {
  // 2^53, beside which a one is lost: partial 0 holds it and loses the one of sample 4, partial 1
  // takes its negation after a one; a single running sum would lose every one and give 0.
  const float big = 9007199254740992.0f;
  const std::vector<float> sums = {big, 0, 1, 0, 1, 0, 1, 0, 1, 0, -big, 0};
  FFTHead head;
  resetFftStats(head);
  foldFftStats(head, 6, sums.data());
  EXPECT_EQ(head.mean1, 3.0 / 6);
  for (const bool positiveFirst : {false, true}) {
    // Negative values around a zero at sample 2 and the other zero at sample 5 (partials 2 and 1,
    // so that the later partial holds the earlier zero), in both components, for the maxima;
    // their negations for the minima.
    std::vector<float> zeros(2 * 9, -1.0f);
    const float first = positiveFirst ? 0.0f : -0.0f, second = positiveFirst ? -0.0f : 0.0f;
    zeros[4] = zeros[5] = first;
    zeros[10] = zeros[11] = second;
    std::vector<float> negated(zeros.size());
    for (size_t i = 0; i < zeros.size(); ++i) negated[i] = -zeros[i];
    using Fold = void (*)(FFTHead&, long long, const float*);
    for (const Fold fold : {Fold{foldFftStats}, Fold{foldFftStatsPlain}}) {
      FFTHead high, low;
      resetFftStats(high);
      resetFftStats(low);
      fold(high, 9, zeros.data());
      fold(low, 9, negated.data());
      EXPECT_EQ(std::signbit(high.max1), !positiveFirst);
      EXPECT_EQ(std::signbit(high.max2), !positiveFirst);
      EXPECT_EQ(std::signbit(low.min1), positiveFirst);
      EXPECT_EQ(std::signbit(low.min2), positiveFirst);
      EXPECT_EQ(high.max1, 0);
      EXPECT_EQ(low.min1, 0);
    }
  }
}

// The transfer value at one sample of a 256 × 256 spectrum, through the exported table.
double transfer(int entry, const char* text, int r, int c) {
  const auto choice = parseFilter(text, 256, 256, 0);
  EXPECT_TRUE(choice);
  float sample[2] = {1, 1};
  fltrSuite[entry](&choice->params, sample, c, 1, r, 1);
  return sample[0];
}

TEST(Filters, TransferValuesOfTheNineForms) {
  EXPECT_FLOAT_EQ(transfer(0, "bell,20,1", 128, 128), 1);
  EXPECT_FLOAT_EQ(transfer(0, "bell,20,1", 128, 148), std::exp(-1.0));
  EXPECT_NEAR(transfer(0, "bell,20,1", 0, 0), 0, 1e-30);
  EXPECT_FLOAT_EQ(transfer(3, "high,20,1,1", 128, 128), 0);
  EXPECT_FLOAT_EQ(transfer(3, "high,20,1,0.5", 128, 128), 0.5);
  EXPECT_FLOAT_EQ(transfer(6, "notch,4,1,1,100,60", 60, 100), 0);
  EXPECT_FLOAT_EQ(transfer(6, "notch,4,1,1,100,60", 195, 155), 0);
  EXPECT_FLOAT_EQ(transfer(6, "notch,4,1,1,100,60", 64, 100), 1 - std::exp(-1.0));
  EXPECT_FLOAT_EQ(transfer(6, "notch,4,1,1,100,60", 65, 100), 1);
  // One-dimensional forms depend on the column (x) or the row (y) only, with r the mean radius.
  EXPECT_FLOAT_EQ(transfer(1, "bell,10,30,1", 0, 148), std::exp(-1.0));
  EXPECT_FLOAT_EQ(transfer(2, "bell,10,30,1", 148, 0), std::exp(-1.0));
  EXPECT_FLOAT_EQ(transfer(4, "high,20,1,1", 7, 128), 0);
  EXPECT_FLOAT_EQ(transfer(5, "high,20,1,1", 128, 7), 0);
  EXPECT_FLOAT_EQ(transfer(7, "notch,4,1,1,100,60", 3, 100), 0);
  EXPECT_FLOAT_EQ(transfer(7, "notch,4,1,1,100,60", 3, 155), 0);
  EXPECT_FLOAT_EQ(transfer(7, "notch,4,1,1,100,60", 3, 105), 1);
  EXPECT_FLOAT_EQ(transfer(8, "notch,4,1,1,100,60", 195, 3), 0);
  EXPECT_FLOAT_EQ(transfer(8, "notch,4,1,1,100,60", 62, 3), 1 - std::exp(-0.25));
  // A rotation turns the ellipse of the 2-D forms; with equal radii it changes nothing.
  FilterParams p = parseFilter("bell,10,20,1", 256, 256, 90)->params;
  float s[2] = {1, 0};
  fbell(&p, s, 128, 1, 148, 1);  // 20 rows down lies on the turned x axis (radius 10)
  EXPECT_FLOAT_EQ(s[0], std::exp(-4.0));
  EXPECT_FALSE(parseFilter("notch,4,1,1,100", 256, 256, 0));
  EXPECT_FALSE(parseFilter("high,4,1", 256, 256, 0));
}

}  // namespace
}  // namespace vorn
