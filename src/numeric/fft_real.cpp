// Two real rows through one complex transform, separated afterwards by the symmetry of the
// spectra of real sequences: X(k) = (Z(k) + conj Z(−k)) / 2, Y(k) = (Z(k) − conj Z(−k)) / 2i.
#include <algorithm>
#include <vector>

#include "core/failure.h"
#include "numeric/fft.h"

namespace vorn {

void fftRealRows(std::span<const float> real, std::span<float> spectra, int rows, int n,
                 const FftTables& forward) {
  if (rows < 0 || n < 1 || !isPowerOfTwo(n) || real.size() < static_cast<size_t>(rows) * n ||
      spectra.size() < 2 * static_cast<size_t>(rows) * n)
    fail("FFT rows do not fit their buffers.");
  const int half = n / 2;
  // Up to one group of lanes of row pairs at a time.
  std::vector<float> pairs(2 * static_cast<size_t>(kFftLanes) * n);
  for (int r0 = 0; r0 < rows; r0 += 2 * kFftLanes) {
    const int count = std::min(rows - r0, 2 * kFftLanes);
    const int pairCount = (count + 1) / 2;
    for (int j = 0; j < pairCount; ++j) {
      const int r = r0 + 2 * j;
      const float* x = real.data() + static_cast<size_t>(r) * n;
      const bool twin = r + 1 < rows;
      float* z = pairs.data() + 2 * static_cast<size_t>(j) * n;
      for (int t = 0; t < n; ++t) {
        z[2 * t] = x[t];
        z[2 * t + 1] = twin ? x[n + t] : 0.0f;
      }
    }
    fftRows(pairs, pairCount, n, 1, forward);
    for (int j = 0; j < pairCount; ++j) {
      const int r = r0 + 2 * j;
      const bool twin = r + 1 < rows;
      const float* z = pairs.data() + 2 * static_cast<size_t>(j) * n;
      float* outX = spectra.data() + 2 * static_cast<size_t>(r) * n;
      float* outY = outX + 2 * static_cast<size_t>(n);
      // Centred: frequency k sits at position (k + n/2) mod n, and −k at (n − k + n/2) mod n.
      for (int k = 0; k < n; ++k) {
        const int p = (k + half) & (n - 1);  // n is a power of two
        const int q = (n - k + half) & (n - 1);
        const float ar = z[2 * p], ai = z[2 * p + 1];
        const float br = z[2 * q], bi = -z[2 * q + 1];
        outX[2 * p] = (ar + br) * 0.5f;
        outX[2 * p + 1] = (ai + bi) * 0.5f;
        if (twin) {
          outY[2 * p] = (ai - bi) * 0.5f;
          outY[2 * p + 1] = (br - ar) * 0.5f;
        }
      }
    }
  }
}

}  // namespace vorn
