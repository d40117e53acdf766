// FFT image files in the store: two float bands (real and imaginary parts) by pixel, with the
// statistics of both bands taken from the header.
#include "core/file.h"
#include "formats/fft_head.h"
#include "formats/head.h"
#include "formats/registry.h"
#include "vorn/formats.h"

namespace vorn {

namespace {

// Recognises FFT files and supplies their image head and band statistics. The probe and the
// histogram path each decode the header afresh from the descriptor, so no state passes between
// them. The registry enters through probeFft and the fillHist operation, which rest on the same
// exported C functions.
std::optional<FFTHead> readHead(int fd) {
  const auto bytes = readFirstBytes(fd, kFFTHeadBytes);
  return decodeFFTHead(bytes);
}

void fillBand(Hist& hist, double n, double mean, double spread, double min, double max) {
  // Rebuilds the running sums from mean and standard deviation, since the mean square is variance
  // plus squared mean: n 4, mean 3, spread 2 give sum 12 and sumSquares 52.
  hist.sum = mean * n;
  hist.sumSquares = (spread * spread + mean * mean) * n;
  hist.count = n;
  hist.min = min;
  hist.max = max;
}

}  // namespace

}  // namespace vorn

using namespace vorn;

extern "C" {

VORN_EXPORT int imgFFT(int fd, ImageHead* head) {
  const auto fft = readHead(fd);
  if (!fft) return 0;
  // Filled as a copy, so a refused file leaves the caller's head untouched.
  ImageHead probed = *head;
  setPlainHead(probed, IMG_FFT, PIXEL_FLOAT, 2);
  probed.rows = fft->rows;
  probed.columns = fft->columns;
  probed.dataOffset = kFFTHeadBytes;
  probed.swap = hostMsbFirst();
  // Two 4-byte floats per column, multiplied in 64 bits because the product can exceed an int:
  // 268435456 columns give 2147483648 and are refused.
  const int64_t record = int64_t{8} * fft->columns;
  if (record > INT32_MAX) return 0;
  probed.recordBytes = static_cast<int>(record);
  if (!plausibleHead(probed)) return 0;
  *head = probed;
  return 1;
}

VORN_EXPORT void getFFTHist(int fd, Hist* hists) {
  const auto fft = readHead(fd);
  if (!fft) return;
  fillBand(hists[0], fft->count, fft->mean1, fft->spread1, fft->min1, fft->max1);
  fillBand(hists[1], fft->count, fft->mean2, fft->spread2, fft->min2, fft->max2);
}

}  // extern "C"

namespace vorn {

int probeFft(int fd, const char*, ImageHead* head, FormatData*) {
  return imgFFT(fd, head) ? IMG_FFT : 0;
}

void registerFftFormat() {
  static const FormatOps kFft{
      .name = "FFT", .layout = Layout::pixelRows, .fillHist = [](int fd, const ImageHead*, Hist* hists) {
        // getFFTHist returns nothing, so failure is detected here first.
        if (!readHead(fd)) return false;
        getFFTHist(fd, hists);
        return true;
      }};
  setFormatOps(IMG_FFT, &kFft);
}

}  // namespace vorn
