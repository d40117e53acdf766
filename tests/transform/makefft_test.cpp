/*
 * Runs the makefft command on small Erdas files made for each test and compares the spectra it
 * writes with sums computed term by term. writeErdas lays out an input whose samples come from
 * sampleAt, make calls gmakefft with command-line words, readSpectrum loads the result, and direct
 * works out one expected coefficient from sampleAt again without reading the input file. Every
 * test has its own directory and captured console, so file counts and messages belong to that test
 * alone.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/file.h"
#include "support/app_fixture.h"
#include "support/files.h"
#include "transform/fftfile.h"
#include "vorn/transform.h"

namespace vorn {
namespace {

using testing::ConsoleCapture;

// Values stay in 0 to 255, and the product term ties row and column together: row 2, column 3,
// band 1 gives 6 + 15 + 50 + 6 = 77.
int sampleAt(int r, int c, int b) {
  return (r * 3 + c * 5 + b * 50 + (r * c) % 7) % 256;
}

// An Erdas file of bands × rows × columns samples (8 or 16 bits), 7.4 or 7.3.
void writeErdas(const std::string& path, int rows, int columns, int bands, int bits, bool old) {
  std::vector<uint8_t> bytes(128);
  std::memcpy(bytes.data(), old ? "HEADER" : "HEAD74", 6);
  const int16_t packing = bits == 8 ? 0 : 2, count = static_cast<int16_t>(bands);
  std::memcpy(&bytes[6], &packing, 2);
  std::memcpy(&bytes[8], &count, 2);
  if (old) {
    const float c = static_cast<float>(columns), r = static_cast<float>(rows);
    std::memcpy(&bytes[16], &c, 4);
    std::memcpy(&bytes[20], &r, 4);
  } else {
    std::memcpy(&bytes[16], &columns, 4);
    std::memcpy(&bytes[20], &rows, 4);
  }
  for (int r = 0; r < rows; ++r) {
    for (int b = 0; b < bands; ++b) {
      for (int c = 0; c < columns; ++c) {
        // Scaled samples reach 255 * 200 = 51000, which needs all 16 bits, so a reader that took
        // them as signed would get negative values.
        const int v = sampleAt(r, c, b) * (bits == 16 ? 200 : 1);
        bytes.push_back(static_cast<uint8_t>(v & 0xff));
        if (bits == 16) bytes.push_back(static_cast<uint8_t>(v >> 8));
      }
    }
  }
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600));
  ASSERT_TRUE(writeAll(fd.get(), bytes.data(), bytes.size(), 0));
}

struct Spectrum {
  FFTHead head;
  std::vector<float> data;
  std::complex<double> at(int r, int c) const {
    // Each coefficient is a real and an imaginary float side by side, so with 512 columns at(1, 3)
    // starts at float (512 + 3) * 2 = 1030.
    const size_t k = (static_cast<size_t>(r) * head.columns + c) * 2;
    return {data[k], data[k + 1]};
  }
};

Spectrum readSpectrum(const std::string& path) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY));
  Spectrum s;
  s.head = readFftHead(fd.get(), "no FFT file");
  s.data.resize(static_cast<size_t>(s.head.rows) * s.head.columns * 2);
  readFftBlock(fd.get(), s.head, s.data.data(), 0, s.head.rows);
  return s;
}

// The plain twin: a direct sum over the periodically padded band, positive exponent, centred;
// columns count from the bottom row up.
std::complex<double> direct(int rows, int columns, int band, int R, int C, int t, int u, bool alongRows,
                            bool alongColumns, int scale) {
  const double pi = 3.141592653589793;
  // Index C / 2 is the zero frequency: with C = 512, u = 256 gives kc = 0 and u = 3 gives kc =
  // 259.
  const int kc = (u + C / 2) % C, kr = (t + R / 2) % R;
  std::complex<double> sum = 0;
  // A direction that is not transformed collapses to one index, so t or u then names a sample row
  // or column and not a frequency.
  const int r0 = alongColumns ? 0 : t, r1 = alongColumns ? R : t + 1;
  const int c0 = alongRows ? 0 : u, c1 = alongRows ? C : u + 1;
  for (int r = r0; r < r1; ++r) {
    for (int c = c0; c < c1; ++c) {
      double phase = 0;
      if (alongRows) phase += 2 * pi * static_cast<double>(c) * kc / C;
      if (alongColumns) phase += 2 * pi * static_cast<double>(R - 1 - r) * kr / R;
      // The modulo repeats the band to fill the padded size; with 200 rows, padded row 210 reads
      // row 10.
      sum += std::polar(static_cast<double>(sampleAt(r % rows, c % columns, band) * scale), phase);
    }
  }
  return sum;
}

class Makefft : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vorn-makefft-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override { std::system(("rm -rf " + dir).c_str()); }
  int make(std::vector<std::string> words) {
    std::vector<const char*> argv{"makefft"};
    // The pointers refer into words, which is held by value and so outlives the call.
    for (const auto& w : words) argv.push_back(w.c_str());
    return gmakefft(static_cast<int>(argv.size()), argv.data());
  }
  std::string dir;
  ConsoleCapture console;
};

TEST_F(Makefft, RowsOnlyOfAnOddBandRepeatsItPeriodically) {
  const std::string in = dir + "/a.lan", out = dir + "/a.fft";
  writeErdas(in, 200, 300, 2, 8, false);
  // b counts from 1, so b=2 is checked against band 1 of sampleAt; the stray word junk does not
  // stop the run.
  ASSERT_EQ(make({"in=" + in, "out=" + out, "b=2", "op=X", "junk"}), 1) << console.text();
  EXPECT_NE(console.text().find("MAKEFFT: Fast Fourier Transfermation of an image file.\n\nband 2\n"
                                "FFT in Element Direction: total lines = 256\nLine # 0 - 255\n"),
            std::string::npos)
      << console.text();
  const Spectrum s = readSpectrum(out);
  EXPECT_EQ(s.head.type, kFFTSFRIX);
  // Both sizes grow to a power of two, 200 to 256 and 300 to 512, even though only the rows are
  // transformed.
  EXPECT_EQ(s.head.rows, 256);
  EXPECT_EQ(s.head.columns, 512);
  EXPECT_EQ(s.head.count, 256.0 * 512);
  for (const auto& [t, u] : {std::pair{0, 256}, {210, 3}, {255, 511}, {17, 300}}) {
    const auto expect = direct(200, 300, 1, 256, 512, t, u, true, false, 1);
    // The allowed error is 1e-5 of the largest possible row sum, 512 * 255 = 130560, so about 1.3.
    EXPECT_NEAR(std::abs(s.at(t, u) - expect), 0, 1e-5 * 512 * 255) << t << "," << u;
  }
}

TEST_F(Makefft, BothDirectionsAndColumnsOnly) {
  const std::string in = dir + "/b.lan", xy = dir + "/xy.fft", y = dir + "/y.fft";
  writeErdas(in, 40, 70, 1, 16, true);  // 7.3 header with float sizes, 16-bit samples
  ASSERT_EQ(make({"in=" + in, "out=" + xy}), 1) << console.text();
  ASSERT_EQ(make({"in=" + in, "out=" + y, "op=y"}), 1) << console.text();
  const Spectrum sxy = readSpectrum(xy), sy = readSpectrum(y);
  EXPECT_EQ(sxy.head.type, kFFTSFRI);
  EXPECT_EQ(sy.head.type, kFFTSFRIY);
  EXPECT_EQ(sxy.head.sourceRows, 40);
  EXPECT_EQ(sxy.head.sourceColumns, 70);
  // (32, 64) is the zero frequency of the 64 by 128 spectrum in both directions. For sy the column
  // is a plain sample column, so u = 90 reads source column 20.
  for (const auto& [t, u] : {std::pair{32, 64}, {0, 0}, {63, 127}, {5, 90}}) {
    EXPECT_NEAR(std::abs(sxy.at(t, u) - direct(40, 70, 0, 64, 128, t, u, true, true, 200)), 0,
                2e-6 * 64 * 128 * 51000);
    EXPECT_NEAR(std::abs(sy.at(t, u) - direct(40, 70, 0, 64, 128, t, u, false, true, 200)), 0,
                2e-6 * 64 * 51000);
  }
}

// A run that fails (here past a file size limit) keeps the earlier spectrum byte for byte and
// leaves no new file beside it.
TEST_F(Makefft, AFailedRunKeepsTheEarlierSpectrum) {
  const std::string in = dir + "/k.lan", out = dir + "/k.fft";
  writeErdas(in, 300, 300, 2, 8, false);  // a 2 MiB spectrum
  ASSERT_EQ(make({"in=" + in, "out=" + out}), 1) << console.text();
  const std::vector<uint8_t> earlier = testing::fileBytes(out);
  int answer;
  {
    // The spectrum needs 512 * 512 * 8 = 2097152 bytes, twice this limit. The block ends the limit
    // before the checks and the second good run.
    testing::FileSizeLimit limit(1 << 20);
    answer = make({"in=" + in, "out=" + out, "b=2"});
  }
  EXPECT_EQ(answer, 0);
  // The new file takes its full size at once, so the limit stops the run when it starts.
  EXPECT_NE(console.text().find("File too large"), std::string::npos) << console.text();
  EXPECT_EQ(testing::fileBytes(out), earlier);
  int files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir)) ++files;
  EXPECT_EQ(files, 2);
  ASSERT_EQ(make({"in=" + in, "out=" + out, "b=2"}), 1) << console.text();
  // Band 2 gives other bytes than the first run, so the equality above could not have come from a
  // rewrite with the same content.
  EXPECT_NE(testing::fileBytes(out), earlier);
}

TEST_F(Makefft, RefusalsPrintTheirMessageAndLeaveNoFile) {
  const std::string in = dir + "/c.lan", out = dir + "/c.fft", text = dir + "/t.txt";
  writeErdas(in, 4, 4, 2, 8, false);
  {
    UniqueFd fd(::open(text.c_str(), O_WRONLY | O_CREAT, 0600));
    std::string junk(200, 'x');
    ASSERT_TRUE(writeAll(fd.get(), junk.data(), junk.size(), 0));
  }
  const struct {
    std::vector<std::string> words;
    const char* message;
  } cases[] = {
      {{"out=" + out}, "Input File Missing!\n"},
      {{"in=" + in}, "Output File Missing!\n"},
      {{"in=" + in, "out=" + out, "b=0"}, "Illegal Band Number!\n"},
      {{"in=" + in, "out=" + out, "b=3"}, "Illegal Band Number!\n"},
      {{"in=" + in, "out=" + out, "op=Z"}, "Undefined operation.\n"},
      {{"in=" + text, "out=" + out}, "Not an ERDAS file.\n"},
  };
  for (const auto& c : cases) {
    // Two cases expect the same message, so text left from one could satisfy the next.
    console.clear();
    EXPECT_EQ(make(c.words), 0);
    EXPECT_NE(console.text().find(c.message), std::string::npos) << console.text();
    EXPECT_NE(::access(out.c_str(), F_OK), 0) << c.message;
  }
  console.clear();
  EXPECT_EQ(make({}), 2);
  EXPECT_EQ(console.text().rfind("Usage: makefft in=IN out=OUT b=BAND op=OPT\n", 0), 0u);
  // A file shorter than its header says: the read fails the run and removes the output.
  ASSERT_EQ(::truncate(in.c_str(), 140), 0);
  console.clear();
  // Of the 32 sample bytes 12 remain: rows 0 and 1 of the first band and row 0 of the second.
  EXPECT_EQ(make({"in=" + in, "out=" + out}), 0);
  EXPECT_NE(console.text().find("read in GetErdasLine: file ends early\n"), std::string::npos)
      << console.text();
  EXPECT_NE(::access(out.c_str(), F_OK), 0);
}

}  // namespace
}  // namespace vorn
