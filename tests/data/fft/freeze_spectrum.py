#!/usr/bin/python3
# Prints the expected samples of the centred spectra that the FFT tests compare with, computed
# with NumPy from the same formula images the tests build.
#
# Stored spectrum S = fftshift(ifft2(flipud(p))) · rows · columns: the forward transform has a
# positive exponent and no scaling, columns run from the bottom row up, zero frequency centred.
# p is the band padded to powers of two: rows repeat the last row and run back, columns mirror
# about the last column.
import numpy as np


def pad(band, rows, cols):
    r = np.arange(rows)
    c = np.arange(cols)
    h, w = band.shape
    rr = np.where(r < h, r, 2 * h - 1 - r)
    cc = np.where(c < w, c, 2 * w - 2 - c)
    return band[rr][:, cc]


def spectrum(p):
    return np.fft.fftshift(np.fft.ifft2(np.flipud(p))) * p.size


def band(h, w, b):
    r, c = np.mgrid[0:h, 0:w]
    return ((r * 7 + c * 13 + (r * c) % 11 + 40 * b) % 256).astype(np.float64)


h, w = 701, 1099
p = pad(band(h, w, 1), 1024, 2048)
S = spectrum(p)
points = [(512, 1024), (0, 0), (511, 1023), (513, 1030), (100, 2000), (1023, 2047), (700, 5), (333, 1500)]
for r, c in points:
    print("{%d, %d, %.9g, %.9g}," % (r, c, S[r, c].real, S[r, c].imag))
print("mean re %.12g im %.12g std re %.12g im %.12g max re %.9g" %
      (S.real.mean(), S.imag.mean(), S.real.std(), S.imag.std(), S.real.max()))
